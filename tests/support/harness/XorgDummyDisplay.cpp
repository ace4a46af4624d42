/*
 * Starts and stops an X server through an external script, with a temporary folder as the handle
 * that ties the two calls together. The script's last line of output becomes the display name, or
 * the reason for a failure. The queries each open a connection of their own or run xrandr, so no X
 * state is kept between calls.
 */
#include "tests/support/harness/XorgDummyDisplay.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "tests/support/harness/Process.h"

// Last: Xlib's macros (None, Bool, CursorShape) clash with Qt's headers.
#include <X11/Xlib.h>

void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

namespace harness {

namespace {

// Trailing newlines go first, so "a\nb\n\n" gives "b"; text without a newline comes back whole,
// and empty text stays empty.
std::string LastLine(const std::string& text)
{
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    const auto newline = trimmed.rfind('\n');
    return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

} // namespace

XorgDummyDisplay::XorgDummyDisplay(const std::vector<std::string>& sizes)
{
    char dir[] = "/tmp/kestrane-xorg-XXXXXX";
    if (!mkdtemp(dir)) {
        failure_ = "cannot make a folder for the server";
        return;
    }
    dir_ = dir;
    std::vector<std::string> command = {XORG_DUMMY, "start", dir_};
    command.insert(command.end(), sizes.begin(), sizes.end());
    std::string output;
    if (Process::Run(command, &output) != 0) {
        failure_ = "Xorg with the dummy driver cannot start here: " + LastLine(output);
        return;
    }
    name_ = LastLine(output);
    environment_ = {"DISPLAY=" + name_, "QT_QPA_PLATFORM=xcb"};
}

XorgDummyDisplay::~XorgDummyDisplay()
{
    // The folder's name is empty only when the folder could not be made. After a failed start it
    // is set, so the stop command and the removal run then too.
    if (dir_.empty())
        return;
    Process::Run({XORG_DUMMY, "stop", dir_});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// Xlib fills in the screen's size when a connection opens, so a fresh one sees the size after a
// mode switch. Without a connection the result is an invalid QSize.
QSize XorgDummyDisplay::Size() const
{
    ::Display* display = XOpenDisplay(name_.c_str());
    if (!display)
        return {};
    const QSize size(DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    XCloseDisplay(display);
    return size;
}

std::vector<std::pair<int, int>> XorgDummyDisplay::OfferedSizes() const
{
    std::string output;
    Process::Run({"xrandr", "--query"}, &output, {"DISPLAY=" + name_});
    std::vector<std::pair<int, int>> listed;
    std::istringstream lines(output);
    std::string line;
    bool inPrimary = false;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        // Unindented lines of xrandr name the screen or an output, and the indented ones below
        // belong to it. The space before "connected" keeps "disconnected" from matching.
        if (line[0] != ' ') {
            inPrimary = line.find(" connected primary") != std::string::npos;
            continue;
        }
        int w = 0;
        int h = 0;
        // A mode line such as "   1024x768  60.00" gives the pair 1024, 768; lines of another
        // shape are passed over.
        if (inPrimary && std::sscanf(line.c_str(), " %dx%d", &w, &h) == 2)
            listed.emplace_back(w, h);
    }
    return listed;
}

bool XorgDummyDisplay::WindowGeometry(unsigned long window, int& x, int& y, int& width, int& height) const
{
    ::Display* display = XOpenDisplay(name_.c_str());
    if (!display)
        return false;
    XWindowAttributes attributes;
    Window child = 0;
    // The window's own attributes place it relative to its parent, which may be a window manager's
    // frame, so its origin is translated to the root instead.
    const bool ok = XGetWindowAttributes(display, window, &attributes)
                    && XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
    XCloseDisplay(display);
    return ok;
}

void XorgDummyDisplay::KillClient(unsigned long window) const
{
    ::Display* display = XOpenDisplay(name_.c_str());
    if (!display)
        return;
    XKillClient(display, window);
    // Waits until the server has handled the request, so the kill is done on return.
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace harness
