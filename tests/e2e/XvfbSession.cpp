/*
 * Runs an Xvfb server and a program on it, and observes the result over its own Xlib connection.
 * The constructor starts the server, learns the display number through a pipe and connects. Start
 * then launches the program on that display, WaitForWindow polls for its window, Screenshot reads
 * the root window, and Stop ends the program and reaps it. WaitForWindow and Screenshot use the
 * connection without testing it, so it must have opened.
 */
#include "tests/e2e/XvfbSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Searches the window tree depth first for an exact title. A match that is not yet viewable is
// passed over, so the caller can poll until it is mapped.
bool FindWindow(Display* d, Window w, const std::string& title, Window& found)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
            found = w;
            return true;
        }
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return false;
    bool ok = false;
    for (unsigned i = 0; i < n && !ok; ++i)
        ok = FindWindow(d, children[i], title, found);
    if (children)
        XFree(children);
    return ok;
}

}  // namespace

XvfbSession::XvfbSession(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    server_ = fork();
    if (server_ == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        // Reached only if Xvfb could not be run. Exiting closes the pipe, which the parent sees as
        // an empty number.
        _exit(127);
    }
    // While the parent held this end, a dead server would never give end of file, and the read
    // would wait out the 20 seconds.
    close(fds[1]);
    if (server_ < 0) {
        close(fds[0]);
        return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
}

XvfbSession::~XvfbSession()
{
    // The connection goes first, because Xlib ends the process by default when it loses its
    // server.
    if (display_)
        XCloseDisplay(display_);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
}

pid_t XvfbSession::Start(const std::string& program, const std::string& dir)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        setenv("DISPLAY", name_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

unsigned long XvfbSession::WaitForWindow(const std::string& title, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        Window found = 0;
        if (FindWindow(display_, DefaultRootWindow(display_), title, found))
            return found;
        // With the 100 ms pause, 50 attempts take at least 5 seconds before 0 is returned.
        usleep(100000);
    }
    return 0;
}

std::vector<unsigned> XvfbSession::Screenshot(int& width, int& height)
{
    Window root = DefaultRootWindow(display_);
    XWindowAttributes a;
    XGetWindowAttributes(display_, root, &a);
    width = a.width;
    height = a.height;
    XImage* img = XGetImage(display_, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    std::vector<unsigned> px(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[y * width + x] = XGetPixel(img, x, y) & 0xFFFFFF;
    XDestroyImage(img);
    return px;
}

// Blocks until the program has ended, and returns the raw wait status, to be read with WIFEXITED
// and its kin.
int XvfbSession::Stop(pid_t pid, int signal)
{
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}
