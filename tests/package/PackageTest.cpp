// The Debian package as a user gets it: built by cpack from this build, unpacked into a
// scratch root with dpkg -x, and the installed launcher started on an X server of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/harness/Process.h"
#include "tests/support/harness/XvfbDisplay.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command; returns its exit status and, in `out`, what it printed.
int RunCommand(const std::string& command, std::string* out = nullptr)
{
    return harness::Process::Run({"sh", "-c", command}, out);
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "kestrane-package-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST(DebianPackage, InstallsEverythingInPlaceAndTheInstalledProgramStarts)
{
    ScratchDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    const fs::path out = scratch.Path() / "out", root = scratch.Path() / "root";

    std::string log;
    ASSERT_EQ(RunCommand(std::string(CPACK_COMMAND) + " -G DEB --config " + Quoted(fs::path(KESTRANE_BUILD_DIR) / "CPackConfig.cmake") +
                  " -B " + Quoted(out), &log), 0) << log;
    std::vector<fs::path> debs;
    for (const auto& entry : fs::directory_iterator(out))
        if (entry.path().extension() == ".deb")
            debs.push_back(entry.path());
    ASSERT_EQ(debs.size(), 1u) << log;
    const fs::path deb = debs.front();

    // Dependencies read from the programs' libraries, plus Qt's X11 plugin.
    std::string depends;
    ASSERT_EQ(RunCommand("dpkg-deb -f " + Quoted(deb) + " Depends", &depends), 0) << depends;
    for (const char* package : {"libqt6widgets6", "libjpeg62-turbo", "libpng16-16", "libxrandr2", "qt6-qpa-plugins"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;
    // The program reads Qt's native window handles through a private header: it depends on the
    // exact Qt it was built with, as the Qt installed here names it.
    std::string provides;
    ASSERT_EQ(RunCommand("dpkg-query -W -f='${Provides}' libqt6core6", &provides), 0) << provides;
    const auto abi = provides.find("qt6-base-abi (= ");
    ASSERT_NE(abi, std::string::npos) << provides;
    const std::string exactQt = provides.substr(abi, provides.find(')', abi) + 1 - abi);
    EXPECT_NE(depends.find(exactQt), std::string::npos) << exactQt << " missing from: " << depends;
    // Qt's Wayland platform is recommended: without it the program runs through Xwayland.
    std::string recommends;
    ASSERT_EQ(RunCommand("dpkg-deb -f " + Quoted(deb) + " Recommends", &recommends), 0) << recommends;
    EXPECT_NE(recommends.find("qt6-wayland"), std::string::npos) << recommends;

    // Debian's own checker finds nothing to warn about.
    std::string lint;
    EXPECT_EQ(RunCommand(std::string(LINTIAN_COMMAND) + " --fail-on error,warning --no-tag-display-limit " + Quoted(deb), &lint), 0) << lint;
    for (const char* level : {"\nE: ", "\nW: "})
        EXPECT_EQ(("\n" + lint).find(level), std::string::npos) << lint;

    ASSERT_EQ(RunCommand("dpkg -x " + Quoted(deb) + " " + Quoted(root), &log), 0) << log;
    const fs::path usr = root / "usr";
    const std::string id = KESTRANE_APP_ID;
    std::vector<fs::path> expected = {
        "bin/kestrane",
        "lib/kestrane/kestrane",
        "lib/kestrane/kestrane-display-guard",
        "lib/kestrane/kestrane-document-trial",
        "share/kestrane/teorfrac.htm",
        "share/kestrane/figures/mandel.png",
        "share/applications/" + id + ".desktop",
        "share/metainfo/" + id + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + id + ".svg",
        "share/doc/kestrane/copyright",
        "share/doc/kestrane/changelog.gz",
        "share/man/man1/kestrane.1.gz",
        "bin/kestrane-render",
        "share/man/man1/kestrane-render.1.gz",
    };
    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"})
        expected.push_back(fs::path("share/icons/hicolor") / size / "apps" / (id + ".png"));
    for (const fs::path& file : expected)
        EXPECT_TRUE(fs::is_regular_file(usr / file)) << file;
    for (const char* program : {"bin/kestrane", "lib/kestrane/kestrane", "lib/kestrane/kestrane-display-guard",
                                "lib/kestrane/kestrane-document-trial", "bin/kestrane-render"})
        EXPECT_EQ(access((usr / program).c_str(), X_OK), 0) << program;

    // Nothing installed names the build folder: the program runs only the helpers beside it.
    for (const auto& entry : fs::recursive_directory_iterator(usr)) {
        if (!entry.is_regular_file())
            continue;
        std::string bytes;
        if (FILE* f = fopen(entry.path().c_str(), "rb")) {
            char buffer[65536];
            while (const size_t n = fread(buffer, 1, sizeof buffer, f))
                bytes.append(buffer, n);
            fclose(f);
        }
        EXPECT_EQ(bytes.find(KESTRANE_BUILD_DIR), std::string::npos) << entry.path() << " names the build folder";
    }

    // /usr/share holds only what every architecture can share: no program lies there.
    for (const auto& entry : fs::recursive_directory_iterator(usr / "share")) {
        if (!entry.is_regular_file())
            continue;
        char magic[4] = {};
        if (FILE* f = fopen(entry.path().c_str(), "rb")) {
            const size_t n = fread(magic, 1, sizeof magic, f);
            fclose(f);
            EXPECT_FALSE(n == 4 && std::string(magic, 4) == "\x7f" "ELF") << entry.path();
        }
    }

    // The poster renderer runs from the package with no display at all.
    const fs::path poster = scratch.Path() / "poster.png";
    EXPECT_EQ(RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + Quoted(usr / "bin/kestrane-render") +
                             " --size 64 " + Quoted(poster), &log), 0) << log;
    EXPECT_TRUE(fs::is_regular_file(poster));

    harness::XvfbDisplay x(1024, 768);
    if (!x.Ok())
        GTEST_SKIP() << "the package is fine; no virtual X server (Xvfb) could be started here to run it";
    // Started from elsewhere, the launcher goes to the folder of the theory page and replaces
    // itself with the program from lib/.
    const pid_t pid = x.Start((usr / "bin/kestrane").string(), scratch.Path().string());
    const unsigned long window = x.WaitForWindow("Form1");
    std::error_code ec;
    const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    const int status = x.Stop(pid, SIGTERM);
    EXPECT_NE(window, 0u) << "the installed program's window never appeared";
    EXPECT_EQ(cwd, fs::canonical(usr / "share/kestrane"));
    EXPECT_EQ(exe, fs::canonical(usr / "lib/kestrane/kestrane"));
    EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
}

}  // namespace
