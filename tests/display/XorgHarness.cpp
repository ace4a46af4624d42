/*
 * Runs a throwaway X server and the programs tested on it. The server is started and stopped by a
 * script run through the shell, whose last output line gives the display name; every later
 * question to the server opens a connection of its own by that name. Programs are spawned directly
 * with a pipe each way, and their process id is kept until they are reaped, then set to 0 so that
 * nothing signals it again. The end of a process that is not a child is awaited through a pidfd.
 */
#include "tests/display/XorgHarness.h"

#include <array>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, CursorShape) clash with Qt's headers.
#include <X11/Xlib.h>

// POSIX leaves it to the program to declare this.
extern char** environ;

// Stays in the global namespace, where QSize lives, because GoogleTest finds it by
// argument-dependent lookup.
void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

namespace xorgtest {

namespace {

struct CommandResult {
    // Stays -1 when no shell could be started or it was ended by a signal.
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
    // Reads to end of file before pclose, so the command cannot block on a full pipe; lines over
    // 511 characters arrive in pieces and are joined again.
    while (fgets(buffer.data(), int(buffer.size()), pipe))
        result.output += buffer.data();
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Trailing newlines are dropped first: "a\nb\n\n" gives "b", and text of newlines alone gives an
// empty string.
std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const auto newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

} // namespace

XorgServer::XorgServer(const std::vector<std::string>& sizes)
{
    char dir[] = "/tmp/kestrane-xorg-XXXXXX";
    if (!mkdtemp(dir)) {
        failure_ = "cannot make a folder for the server";
        return;
    }
    // Set before the start is tried, so the destructor stops the server and removes the folder
    // after a failed start too.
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

XorgServer::~XorgServer()
{
    if (!dir_.empty()) {
        Run(std::string(XORG_DUMMY) + " stop " + dir_);
        Run("rm -rf " + dir_);
    }
}

// Xlib keeps the size it got when connecting, so a fresh connection is what shows a switch. Gives
// an invalid QSize when none can be opened.
QSize XorgServer::Size() const
{
    Display* display = XOpenDisplay(name_.c_str());
    if (!display)
        return {};
    const QSize size(DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    XCloseDisplay(display);
    return size;
}

std::vector<std::pair<int, int>> XorgServer::OfferedSizes() const
{
    const CommandResult result = Run("DISPLAY=" + name_ + " xrandr --query");
    std::vector<std::pair<int, int>> listed;
    std::istringstream lines(result.output);
    std::string line;
    bool inPrimary = false;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        // xrandr starts output lines in the first column and indents their modes, so an unindented
        // line decides whether the modes after it count.
        if (line[0] != ' ') {
            inPrimary = line.find(" connected primary") != std::string::npos;
            continue;
        }
        int w = 0;
        int h = 0;
        if (inPrimary && std::sscanf(line.c_str(), " %dx%d", &w, &h) == 2)
            listed.emplace_back(w, h);
    }
    return listed;
}

bool XorgServer::WindowGeometry(unsigned long window, int& x, int& y, int& width, int& height) const
{
    Display* display = XOpenDisplay(name_.c_str());
    if (!display)
        return false;
    XWindowAttributes attributes;
    Window child = 0;
    // The window's own x and y are relative to its parent, perhaps a window manager's frame;
    // translating its origin to the root gives the place on the screen.
    const bool ok = XGetWindowAttributes(display, window, &attributes)
                    && XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    XCloseDisplay(display);
    return ok;
}

void XorgServer::KillClient(unsigned long window) const
{
    Display* display = XOpenDisplay(name_.c_str());
    if (!display)
        return;
    XKillClient(display, window);
    // XKillClient only queues the request; this waits until the server has handled it.
    XSync(display, False);
    XCloseDisplay(display);
}

Probe::Probe(const std::string& program, const std::vector<std::string>& arguments, const std::string& displayName)
    : Probe(program, arguments, std::vector<std::string>{"DISPLAY=" + displayName, "QT_QPA_PLATFORM=xcb"})
{
}

Probe::Probe(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment)
{
    int toProbe[2];
    int fromProbe[2];
    // Close-on-exec keeps the original pipe ends out of the spawned program; the copies made by
    // dup2 below stay open in it. Otherwise it would hold the write end of its own input and never
    // see that input close.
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

    // Compares names up to and including the "=", so "DISPLAY=:3" replaces "DISPLAY=:0" but not
    // "DISPLAY2=x". Each entry of environment must therefore contain one.
    const auto replaced = [&environment](const std::string& entry) {
        for (const std::string& own : environment)
            if (entry.compare(0, own.find('=') + 1, own, 0, own.find('=') + 1) == 0)
                return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e))
            env.push_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    // These pointers lead into the strings of env, which must not change from here until the
    // spawn.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here, or ReadLine would never see end of file once the
    // program has ended.
    close(toProbe[0]);
    close(fromProbe[1]);
    input_ = toProbe[1];
    output_ = fdopen(fromProbe[0], "r");
    // After a failed spawn the id is unspecified; 0 makes Started() false and keeps the destructor
    // from killing.
    if (failed)
        pid_ = 0;
}

Probe::~Probe()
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

// Blocks until a line or the end of output comes. The newline is kept, and one call returns at
// most 255 characters.
std::string Probe::ReadLine()
{
    char line[256] = {};
    return output_ && fgets(line, sizeof line, output_) ? std::string(line) : std::string();
}

bool Probe::Send(const std::string& line)
{
    const std::string text = line + "\n";
    return write(input_, text.data(), text.size()) == ssize_t(text.size());
}

// Call it before the program is reaped: afterwards pid_ is 0, which kill takes as the test's whole
// process group.
void Probe::Signal(int signal)
{
    kill(pid_, signal);
}

int Probe::Wait()
{
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_)
        pid_ = 0;
    return status;
}

// Looks every 10 ms, so 1000 ms makes 101 tries. On a timeout the status of the killed program is
// not passed on to the caller.
bool Probe::WaitWithin(int milliseconds, int& status)
{
    for (int waited = 0; waited <= milliseconds; waited += 10) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return true;
        }
        usleep(10000);
    }
    kill(pid_, SIGKILL);
    Wait();
    return false;
}

// A pidfd stays bound to this process even if its id is reused later.
ProcessEnd::ProcessEnd(pid_t pid) : fd_(pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1) {}

ProcessEnd::~ProcessEnd()
{
    if (fd_ >= 0)
        close(fd_);
}

bool ProcessEnd::Wait()
{
    if (fd_ < 0)
        return false;
    // A pidfd becomes readable when its process ends, child or not; the bound is two minutes.
    pollfd done = {fd_, POLLIN, 0};
    return poll(&done, 1, 120000) == 1;
}

} // namespace xorgtest
