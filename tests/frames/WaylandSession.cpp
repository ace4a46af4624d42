#include "WaylandSession.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

WaylandSession::WaylandSession(Compositor compositor, int width, int height, int scale)
{
    const std::string program = compositor == Compositor::Weston ? "weston" : "mutter";
    if (!OnPath(program) || (compositor == Compositor::Mutter && !OnPath("dbus-run-session"))) {
        failure_ = program + " is not installed";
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
    if (compositor == Compositor::Weston)
        args = {"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket_,
                // weston takes the size in the output's own units
                "--width=" + std::to_string(width / scale), "--height=" + std::to_string(height / scale),
                "--scale=" + std::to_string(scale), "--idle-time=0"};
    else
        args = {"dbus-run-session", "--", "mutter", "--headless", "--wayland", "--no-x11",
                "--wayland-display=" + socket_, "--virtual-monitor", size};

    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        const int log = open((runtimeDir_ + "/compositor.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The socket appears once the compositor takes clients; bounded, for a broken one.
    const std::string path = runtimeDir_ + "/" + socket_;
    for (int i = 0; i < 200; ++i) {
        struct stat st = {};
        if (stat(path.c_str(), &st) == 0) {
            // mutter makes its socket a little before it has its virtual monitor.
            usleep(compositor == Compositor::Mutter ? 500000 : 100000);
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
    return {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_, "QT_QPA_PLATFORM=wayland",
            "DISPLAY="};
}
