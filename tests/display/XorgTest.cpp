// The X backend and the exit restore against a real X server that switches modes: Xorg on
// the dummy video driver, started here through scripts/xorg-dummy. Every size is read back
// on a fresh connection of the test's own, so it is what the server itself reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Resolution.h"
#include "XRandRDisplay.h"

// Last: Xlib's macros (None, Bool, CursorShape) clash with Qt's headers.
#include <X11/Xlib.h>

extern char** environ;

// Sizes in failure messages as WxH.
void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

namespace {

using Mode = TResol::Mode;

struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult Run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), int(buffer.size()), pipe))
        result.output += buffer.data();
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const auto newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

// An Xorg server of the test's own; stopped with the object.
class XorgServer {
public:
    // sizes: what the server offers, the first at start; empty: the eight standard sizes.
    explicit XorgServer(const std::vector<std::string>& sizes = {})
    {
        char dir[] = "/tmp/kestrane-xorg-XXXXXX";
        if (!mkdtemp(dir)) {
            failure_ = "cannot make a folder for the server";
            return;
        }
        dir_ = dir;
        std::string command = std::string(XORG_DUMMY) + " start " + dir_;
        for (const std::string& size : sizes)
            command += " " + size;
        const CommandResult result = Run(command);
        if (result.status != 0) {
            failure_ = "Xorg with the dummy driver cannot start here: " + LastLine(result.output);
            return;
        }
        name_ = LastLine(result.output);
    }
    ~XorgServer()
    {
        if (!dir_.empty()) {
            Run(std::string(XORG_DUMMY) + " stop " + dir_);
            Run("rm -rf " + dir_);
        }
    }

    bool Running() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    const std::string& Name() const { return name_; }

    // The screen's size as a new client sees it.
    QSize Size() const
    {
        Display* display = XOpenDisplay(name_.c_str());
        if (!display)
            return {};
        const QSize size(DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
        XCloseDisplay(display);
        return size;
    }

    // The standard sizes that xrandr lists for the primary output, in table order.
    std::vector<Mode> OfferedStandardModes() const
    {
        const CommandResult result = Run("DISPLAY=" + name_ + " xrandr --query");
        std::set<std::pair<int, int>> listed;
        std::istringstream lines(result.output);
        std::string line;
        bool inPrimary = false;
        while (std::getline(lines, line)) {
            if (line.empty())
                continue;
            if (line[0] != ' ') {
                inPrimary = line.find(" connected primary") != std::string::npos;
                continue;
            }
            int w = 0;
            int h = 0;
            if (inPrimary && std::sscanf(line.c_str(), " %dx%d", &w, &h) == 2)
                listed.emplace(w, h);
        }
        std::vector<Mode> offered;
        for (const StandardMode& mode : StandardModes)
            if (listed.count({mode.Width, mode.Height}))
                offered.emplace_back(mode.Width, mode.Height);
        return offered;
    }

private:
    std::string dir_;
    std::string name_;
    std::string failure_;
};

std::vector<Mode> AsModes(const std::vector<std::string>& sizes)
{
    std::vector<Mode> modes;
    for (const std::string& size : sizes) {
        int w = 0;
        int h = 0;
        std::sscanf(size.c_str(), "%dx%d", &w, &h);
        modes.emplace_back(w, h);
    }
    return modes;
}

struct ServerCase {
    const char* name;
    std::vector<std::string> sizes;
};

class XorgCatalogue : public testing::TestWithParam<ServerCase> {};

TEST_P(XorgCatalogue, ListsTheStandardSizesTheServerOffers)
{
    const ServerCase& c = GetParam();
    XorgServer server(c.sizes);
    if (!server.Running())
        GTEST_SKIP() << server.Failure();

    XRandRDisplay display(server.Name().c_str());
    ASSERT_TRUE(display.Ok());
    TResol resol(display);
    const std::vector<Mode> offered = server.OfferedStandardModes();
    EXPECT_EQ(resol.Modes, offered);

    // The sizes written into the server's configuration are among them; standard sizes larger
    // than its largest cannot be.
    const std::vector<Mode> configured = AsModes(c.sizes.empty() ? std::vector<std::string>{"1280x1024"} : c.sizes);
    int maxWidth = 0;
    int maxHeight = 0;
    for (const Mode& mode : configured) {
        maxWidth = std::max(maxWidth, mode.first);
        maxHeight = std::max(maxHeight, mode.second);
        EXPECT_NE(std::find(resol.Modes.begin(), resol.Modes.end(), mode), resol.Modes.end())
            << mode.first << "x" << mode.second;
    }
    for (const Mode& mode : resol.Modes)
        EXPECT_TRUE(mode.first <= maxWidth && mode.second <= maxHeight) << mode.first << "x" << mode.second;
    EXPECT_EQ(resol.SavedMode.PelsWidth, uint32_t(server.Size().width()));
    EXPECT_EQ(resol.SavedMode.PelsHeight, uint32_t(server.Size().height()));
}

INSTANTIATE_TEST_SUITE_P(Servers, XorgCatalogue,
                         testing::Values(ServerCase{"standard_eight", {}},
                                         ServerCase{"up_to_1024x768", {"800x600", "1024x768"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One server for the switching tests, started at 1024x768 with the eight standard sizes.
class Xorg : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XorgServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        if (!server_->Running())
            GTEST_SKIP() << server_->Failure();
        ASSERT_EQ(server_->Size(), QSize(1024, 768)) << "the previous test left the screen switched";
    }

    static XorgServer* server_;
};

XorgServer* Xorg::server_ = nullptr;

TEST_F(Xorg, EverySwitchReachesTheServerAndRestoreUndoesIt)
{
    XRandRDisplay display(server_->Name().c_str());
    ASSERT_TRUE(display.Ok());
    TResol resol(display);
    ASSERT_EQ(resol.ModeCount, 8);
    // Table order goes up and down in width and height: the screen both grows and shrinks.
    for (uint8_t i = 0; i < resol.ModeCount; ++i) {
        const Mode mode = resol.GetMode(i);
        const QSize expected(mode.first, mode.second);
        EXPECT_EQ(resol.SetMode(i), 0) << expected.width() << "x" << expected.height();
        EXPECT_EQ(server_->Size(), expected);
        EXPECT_EQ(display.ScreenSize(), expected);
    }
    resol.RestoreMode();
    EXPECT_EQ(server_->Size(), QSize(1024, 768));
    EXPECT_EQ(display.ScreenSize(), QSize(1024, 768));
    // A size the output does not offer is refused and leaves the screen alone.
    EXPECT_FALSE(display.TestMode(1366, 768));
    EXPECT_NE(display.SetMode(1366, 768), 0);
    EXPECT_EQ(server_->Size(), QSize(1024, 768));
}

// The probe program, with pipes to its standard input and output. A probe that is still
// running when the object goes (a failed assertion) is killed, so the next test starts clean.
class Probe {
public:
    Probe(const std::string& displayName, const std::string& size)
    {
        int toProbe[2];
        int fromProbe[2];
        if (pipe2(toProbe, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromProbe, O_CLOEXEC) != 0) {
            close(toProbe[0]);
            close(toProbe[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toProbe[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromProbe[1], STDOUT_FILENO);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("DISPLAY=" + displayName);
        env.push_back("QT_QPA_PLATFORM=xcb");
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = EXIT_PROBE;
        std::string argument = size;
        char* argv[] = {program.data(), argument.data(), nullptr};

        const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(toProbe[0]);
        close(fromProbe[1]);
        input_ = toProbe[1];
        output_ = fdopen(fromProbe[0], "r");
        if (failed)
            pid_ = 0;
    }
    ~Probe()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0)
            close(input_);
        if (output_)
            fclose(output_);
    }

    bool Started() const { return pid_ > 0; }

    // The probe's first line; empty when it ended without one.
    std::string ReadLine()
    {
        char line[128] = {};
        return output_ && fgets(line, sizeof line, output_) ? std::string(line) : std::string();
    }
    bool Send(const std::string& line)
    {
        const std::string text = line + "\n";
        return write(input_, text.data(), text.size()) == ssize_t(text.size());
    }
    void Signal(int signal) { kill(pid_, signal); }
    // Waits for the probe to end and returns its wait status.
    int Wait()
    {
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_)
            pid_ = 0;
        return status;
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    FILE* output_ = nullptr;
};

struct Ending {
    const char* name;
    // Delivered to the probe: a signal, a line on its input, or the server dropping its
    // connection ("kill client").
    int signal;
    const char* command;
    // How the probe ends: exit code, or the signal that ended it.
    bool bySignal;
    int code;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class XorgEndings : public Xorg, public testing::WithParamInterface<Ending> {};

TEST_P(XorgEndings, LeaveTheScreenAtItsStartUpSize)
{
    const Ending& ending = GetParam();
    Probe probe(server_->Name(), "800x600");
    ASSERT_TRUE(probe.Started());
    const std::string line = probe.ReadLine();
    int guardPid = 0;
    unsigned long windowId = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "switched %d %lu", &guardPid, &windowId), 2) << "the probe said: " << line;
    EXPECT_EQ(server_->Size(), QSize(800, 600));
    // Taken while the guard still waits for the probe, so it names that very process.
    const int guard = guardPid > 0 ? int(syscall(SYS_pidfd_open, guardPid, 0)) : -1;

    if (ending.signal != 0) {
        probe.Signal(ending.signal);
    } else if (std::string(ending.command) == "kill client") {
        Display* display = XOpenDisplay(server_->Name().c_str());
        ASSERT_NE(display, nullptr);
        XKillClient(display, windowId);
        XSync(display, False);
        XCloseDisplay(display);
    } else {
        ASSERT_TRUE(probe.Send(ending.command));
    }

    const int status = probe.Wait();
    if (ending.bySignal) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.code) << "wait status " << status;
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ending.code) << "wait status " << status;
    }

    // A guard has done its work when it has exited. The bound only keeps a broken guard from
    // hanging the run.
    if (guard >= 0) {
        pollfd done = {guard, POLLIN, 0};
        EXPECT_EQ(poll(&done, 1, 120000), 1) << "the guard process did not end";
        close(guard);
    }
    EXPECT_EQ(server_->Size(), QSize(1024, 768));
}

INSTANTIATE_TEST_SUITE_P(
    Probe, XorgEndings,
    testing::Values(
        // Caught: restored in the event loop, then the exit a shell expects of that signal.
        Ending{"sigterm", SIGTERM, nullptr, false, 128 + SIGTERM},
        Ending{"sigint", SIGINT, nullptr, false, 128 + SIGINT},
        Ending{"sighup", SIGHUP, nullptr, false, 128 + SIGHUP},
        Ending{"close_handler", 0, "close", false, 0},
        // Not caught: the guard restores.
        Ending{"sigkill", SIGKILL, nullptr, true, SIGKILL},
        Ending{"uncaught_exception", 0, "throw", true, SIGABRT},
        Ending{"x_connection_dropped", 0, "kill client", false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
