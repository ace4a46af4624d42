#include "tests/frames/WaylandSession.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program's full path on PATH, or empty.
std::string FindOnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

bool OnPath(const std::string& program) { return !FindOnPath(program).empty(); }

std::string ReadLog(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The display the compositor's Xwayland listens on, from its log (weston's words, mutter's, or
// sway's as the test's own config has it say them); empty until it says so.
std::string XwaylandDisplay(const std::string& text)
{
    std::size_t start = std::string::npos;
    for (const std::string said : {"xserver listening on display ", "Using public X11 display "}) {
        const std::size_t at = text.find(said);
        if (at != std::string::npos)
            start = at + said.size();
    }
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_first_of(" ,\n", start) - start);
}

// The socket a compositor named for itself in the runtime folder (its lock file aside).
std::string NumberedSocket(const std::string& runtimeDir)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(runtimeDir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("wayland-", 0) == 0 && entry.is_socket(error))
            return name;
    }
    return {};
}

}  // namespace

WaylandSession::WaylandSession(Compositor compositor, int width, int height, int scale, bool xwayland)
{
    const std::string program = compositor == Compositor::Weston   ? "weston"
                                : compositor == Compositor::Mutter ? "mutter"
                                : compositor == Compositor::Sway   ? "sway"
                                                                   : "kwin_wayland";
    const bool ownBus = compositor == Compositor::Mutter || compositor == Compositor::KWin;
    if (!OnPath(program) || (ownBus && !OnPath("dbus-run-session"))) {
        failure_ = program + " is not installed";
        return;
    }
    if (xwayland && !OnPath("Xwayland")) {
        failure_ = "Xwayland is not installed";
        return;
    }
    char dir[] = "/tmp/kestrane-wayland-XXXXXX";
    if (!mkdtemp(dir)) {
        failure_ = "no runtime folder";
        return;
    }
    runtimeDir_ = dir;
    socket_ = "kestrane-test";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> args;
    // sway refuses to run as root; as root the test runs it as nobody, in a runtime folder of
    // nobody's that root's clients reach all the same.
    bool asNobody = false;
    switch (compositor) {
    case Compositor::Weston:
        args = {"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket_,
                // weston takes the size in the output's own units
                "--width=" + std::to_string(width / scale), "--height=" + std::to_string(height / scale),
                "--scale=" + std::to_string(scale), "--idle-time=0",
                // Its log then shows its shell's requests, among them the one that says the
                // panel is up: a window maximised before that is given the whole output.
                "--logger-scopes=log,proto"};
        if (xwayland)
            args.push_back("--xwayland");
        break;
    case Compositor::Mutter:
        args = {"dbus-run-session", "--", "mutter", "--headless", "--wayland", "--wayland-display=" + socket_,
                "--virtual-monitor", size};
        if (!xwayland)
            args.push_back("--no-x11");
        break;
    case Compositor::KWin: {
        // Debian gives kwin_wayland a file capability (CAP_SYS_RESOURCE), which a container
        // without it in its bounding set refuses to execute; a copy without it runs anywhere.
        const std::string copy = runtimeDir_ + "/kwin_wayland";
        std::error_code error;
        if (!std::filesystem::copy_file(FindOnPath(program), copy, error)) {
            failure_ = "kwin_wayland could not be copied: " + error.message();
            return;
        }
        // Its virtual output, drawn in memory by QPainter; no lock screen, no global shortcuts.
        // Like sway it tells its Xwayland display only to what it starts, which writes it into
        // the log.
        args = {"dbus-run-session", "--", copy, "--virtual", "--no-lockscreen", "--no-global-shortcuts",
                "--no-kactivities", "--socket=" + socket_, "--width=" + std::to_string(width / scale),
                "--height=" + std::to_string(height / scale), "--scale=" + std::to_string(scale)};
        if (xwayland) {
            args.push_back("--xwayland");
            // Its Xwayland takes only clients that show its cookie; ours, of the same user, are let in.
            args.push_back("sh -c 'xhost +si:localuser:$(id -un) >/dev/null 2>&1; echo \"xserver listening on display "
                           "$DISPLAY\" >>" + runtimeDir_ + "/compositor.log'");
        }
        break;
    }
    case Compositor::Sway: {
        asNobody = geteuid() == 0;
        // One output of that size and no bar: a lone window's tile is the output less the
        // title bar sway draws. sway names its Xwayland display only to what it starts, which
        // writes it into the log; its Xwayland takes clients of sway's own user, and root's too
        // once told so.
        const std::string config = runtimeDir_ + "/sway.config";
        std::ofstream out(config);
        out << "output HEADLESS-1 resolution " << size << " scale " << scale << "\n";
        if (xwayland)
            out << "xwayland enable\nexec sh -c '" << (asNobody ? "xhost +si:localuser:root; " : "")
                << "echo \"xserver listening on display $DISPLAY\" >>" << runtimeDir_ << "/compositor.log'\n";
        else
            out << "xwayland disable\n";
        out.close();
        args = {"sway", "--config", config};
        if (asNobody && (chown(runtimeDir_.c_str(), 65534, 65534) != 0 || chown(config.c_str(), 65534, 65534) != 0)) {
            failure_ = "the runtime folder could not be given to nobody";
            return;
        }
        break;
    }
    }

    // Where X servers make their sockets; on a machine that never ran one it is missing.
    if (xwayland && mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);

    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        if (compositor == Compositor::KWin) {
            // KWin is a Qt program itself: it chooses its own platform and draws in software.
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("QT_SCALE_FACTOR");
            setenv("KWIN_COMPOSE", "Q", 1);
        }
        if (compositor == Compositor::Sway) {
            // Headless, drawn in memory, without input devices.
            setenv("WLR_BACKENDS", "headless", 1);
            setenv("WLR_RENDERER", "pixman", 1);
            setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
        }
        if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        const int log = open((runtimeDir_ + "/compositor.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The socket appears once the compositor takes clients; bounded, for a broken one. sway
    // names its own (wayland-1, ...).
    if (compositor == Compositor::Sway)
        socket_.clear();
    for (int i = 0; i < 200; ++i) {
        if (socket_.empty())
            socket_ = NumberedSocket(runtimeDir_);
        struct stat st = {};
        if (!socket_.empty() && stat((runtimeDir_ + "/" + socket_).c_str(), &st) == 0) {
            // mutter and KWin make their sockets a little before they have their outputs.
            usleep(ownBus ? 500000 : 100000);
            const std::string log = ReadLog(runtimeDir_ + "/compositor.log");
            const bool shellReady = compositor != Compositor::Weston || log.find("desktop_ready()") != std::string::npos;
            // Xwayland itself starts at the first X client.
            if (xwayland)
                xDisplay_ = XwaylandDisplay(log);
            if (shellReady && (!xwayland || !xDisplay_.empty()))
                return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        usleep(50000);
    }
    failure_ = program + " did not come up (see its log in " + runtimeDir_ + ")";
}

WaylandSession::~WaylandSession()
{
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            usleep(20000);
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, WNOHANG);
    }
    if (!runtimeDir_.empty() && Ok()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }
}

std::vector<std::string> WaylandSession::Environment() const
{
    if (!xDisplay_.empty()) {
        std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=",
                                                "QT_QPA_PLATFORM=xcb", "DISPLAY=" + xDisplay_, "XAUTHORITY="};
        // mutter's Xwayland takes only clients that show the cookie it leaves in the runtime
        // folder.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtimeDir_, error))
            if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0)
                environment.back() = "XAUTHORITY=" + entry.path().string();
        return environment;
    }
    return {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM=wayland",
            "DISPLAY="};
}
