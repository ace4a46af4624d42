/*
 * Starts a virtual X server, keeps one connection to it for looking at windows and pixels, and
 * runs test programs as its clients. The constructor sets up server, name, connection and
 * environment in that order, and the other methods rely on it having succeeded. Programs started
 * later get a copy of the environment as it stands then, so a scale has to be set before they
 * start.
 */
#include "tests/support/harness/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace harness {

namespace {

// Searches depth first from the given window and stops at the first match. It goes below the top
// level because a window manager may have put the client's window inside a frame.
bool FindWindow(Display* d, Window w, const std::string& title, Window& found)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        XWindowAttributes a;
        // Viewable means mapped with all its ancestors mapped, so a window that has its title but
        // isn't shown yet doesn't count.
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

} // namespace

XvfbDisplay::XvfbDisplay(int width, int height)
{
    Process::Setup setup;
    setup.notice = true;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // With -displayfd the server picks a free display number itself, so servers running side by
    // side don't compete for one. With -noreset it keeps its state when its last client leaves.
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        setup);
    // Xvfb writes its display number once it accepts connections.
    const std::string number = server_->Started() ? server_->ReadNotice() : std::string();
    if (!number.empty()) {
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
    if (!display_) {
        failure_ = "no virtual X server (Xvfb) could be started here";
        return;
    }
    environment_ = {"DISPLAY=" + name_, "QT_QPA_PLATFORM=xcb"};
}

XvfbDisplay::~XvfbDisplay()
{
    // The programs are clients of the server, so they go first; the server's own process object is
    // destroyed after this body.
    programs_.clear();
    if (display_)
        XCloseDisplay(display_);
}

void XvfbDisplay::Scale(int scale, bool xftDpi)
{
    if (!xftDpi) {
        environment_.push_back("QT_SCALE_FACTOR=" + std::to_string(scale));
        return;
    }
    // 96 dots per inch stands for scale 1, so scale 2 writes 192.
    const std::string merge = "echo 'Xft.dpi: " + std::to_string(96 * scale) + "' | xrdb -merge";
    if (Process::Run({"sh", "-c", merge}, nullptr, {"DISPLAY=" + name_}) != 0)
        failure_ = "xrdb could not set Xft.dpi";
}

pid_t XvfbDisplay::Start(const std::string& program, const std::string& dir)
{
    Process::Setup setup;
    setup.environment = environment_;
    setup.workingDir = dir;
    // Its messages stay on the test's own output.
    setup.keepOutput = true;
    programs_.push_back(std::make_unique<Process>(std::vector<std::string>{program}, setup));
    return programs_.back()->Pid();
}

// With a tenth of a second between tries, the default 600 attempts last about a minute.
unsigned long XvfbDisplay::WaitForWindow(const std::string& title, int attempts)
{
    for (int i = 0; i < attempts; ++i) {
        Window found = 0;
        if (FindWindow(display_, DefaultRootWindow(display_), title, found))
            return found;
        usleep(100000);
    }
    return 0;
}

std::vector<unsigned> XvfbDisplay::Screenshot(int& width, int& height)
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

int XvfbDisplay::Stop(pid_t pid, int signal)
{
    // Only programs started through this object are signalled; an unknown pid gives 0.
    for (auto& program : programs_)
        if (program->Pid() == pid && pid > 0) {
            program->Signal(signal);
            return program->Wait();
        }
    return 0;
}

} // namespace harness
