#include "display/service/XManagedDisplay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

#include "display/managers/LateFrame.h"
#include "display/managers/StayMaximised.h"
#include "display/restore/XErrorTrap.h"

// Last: Xlib's macros clash with Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

// A property of 32-bit items (longs on the client side); empty when absent or of another type.
std::vector<long> LongProperty(Display* x, Window w, const char* name, Atom type)
{
    std::vector<long> values;
    // The window may be gone by the time the server answers.
    XErrorTrap trap(x);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(x, name, False);
    if (XGetWindowProperty(x, w, atom, 0, 4096, False, type, &actualType, &format, &count, &after, &data) == Success
        && !trap.Failed() && data && actualType == type && format == 32) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

QMargins ToMargins(const std::vector<long>& v, double ratio)
{
    // _NET_FRAME_EXTENTS: left, right, top, bottom, in device pixels.
    const auto logical = [ratio](long px) { return int(std::ceil(double(px) / ratio)); };
    return {logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3])};
}

} // namespace

XManagedDisplay::XManagedDisplay(const char* displayName) : XRandRDisplay(displayName)
{
    x_ = XOpenDisplay(displayName);
    if (x_)
        root_ = DefaultRootWindow(x_);
    // weston starts Xwayland for its first X client, which may be this program, and its window
    // manager after that: a window made before the window manager is up is taken in without
    // the state it asked for (it is not maximised). So no window is made before then; bounded,
    // for a compositor whose window manager never comes.
    for (int i = 0; x_ && UnderXwayland() && i < 300 && WindowManager() == 0; ++i)
        usleep(10000);
    if (x_ && qApp) {
        desktopFile_ = std::make_unique<DesktopFileProperty>(x_);
        qApp->installEventFilter(desktopFile_.get());
    }
}

XManagedDisplay::~XManagedDisplay()
{
    desktopFile_.reset();
    if (x_)
        XCloseDisplay(x_);
}

double XManagedDisplay::Ratio() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
}

unsigned long XManagedDisplay::WindowManager()
{
    if (!x_)
        return 0;
    // A window manager that has gone leaves its check window's id behind on the root; the
    // check window itself names itself only while it lives.
    const auto onRoot = LongProperty(x_, root_, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (onRoot.empty() || onRoot[0] == 0)
        return 0;
    const auto onCheck = LongProperty(x_, Window(onRoot[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !onCheck.empty() && onCheck[0] == onRoot[0] ? (unsigned long)onRoot[0] : 0;
}

bool XManagedDisplay::Supported(const char* name)
{
    const Atom wanted = XInternAtom(x_, name, False);
    const auto supported = LongProperty(x_, root_, "_NET_SUPPORTED", XA_ATOM);
    return std::find(supported.begin(), supported.end(), long(wanted)) != supported.end();
}

QRect XManagedDisplay::WorkArea()
{
    if (!x_)
        return {QPoint(0, 0), ScreenSize()};

    // The primary monitor as RandR describes it; the switched output's size when the server
    // knows no monitors.
    QRect monitor(QPoint(0, 0), ScreenSize());
    int count = 0;
    if (XRRMonitorInfo* monitors = XRRGetMonitors(x_, root_, True, &count)) {
        int chosen = -1;
        for (int i = 0; i < count; ++i)
            if (monitors[i].primary && chosen < 0)
                chosen = i;
        if (chosen < 0 && count > 0)
            chosen = 0;
        if (chosen >= 0)
            monitor = QRect(monitors[chosen].x, monitors[chosen].y, monitors[chosen].width, monitors[chosen].height);
        XRRFreeMonitors(monitors);
    }

    // Less the panels: the window manager's work area of the current desktop, where one runs.
    QRect area = monitor;
    if (WindowManager() != 0) {
        const auto current = LongProperty(x_, root_, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
        const auto work = LongProperty(x_, root_, "_NET_WORKAREA", XA_CARDINAL);
        const std::size_t desktop = current.empty() ? 0 : std::size_t(std::max(0L, current[0]));
        const std::size_t at = work.size() >= 4 * (desktop + 1) ? 4 * desktop : 0;
        if (work.size() >= at + 4) {
            const QRect reserved = monitor & QRect(int(work[at]), int(work[at + 1]), int(work[at + 2]), int(work[at + 3]));
            if (!reserved.isEmpty())
                area = reserved;
        }
    }

    // Into the logical pixels of Qt's coordinates: a screen keeps its device-pixel origin, and
    // distances from that origin are divided by the device pixel ratio.
    const double r = Ratio();
    const QPoint origin = monitor.topLeft();
    const int left = origin.x() + int(std::ceil((area.left() - origin.x()) / r));
    const int top = origin.y() + int(std::ceil((area.top() - origin.y()) / r));
    const int right = origin.x() + int(std::floor((area.left() + area.width() - origin.x()) / r));
    const int bottom = origin.y() + int(std::floor((area.top() + area.height() - origin.y()) / r));
    return {QPoint(left, top), QSize(right - left, bottom - top)};
}

bool XManagedDisplay::CompositorSizesWindow()
{
    if (x_ && UnderXwayland())
        return true;
    return x_ && WindowManager() != 0 && LongProperty(x_, root_, "_NET_WORKAREA", XA_CARDINAL).size() < 4
           && Supported("_NET_WM_STATE_MAXIMIZED_VERT") && Supported("_NET_WM_STATE_MAXIMIZED_HORZ");
}

QMargins XManagedDisplay::FrameExtents(QWidget* window)
{
    if (!x_ || !window || WindowManager() == 0)
        return {};
    const Window w = Window(window->winId());
    const double r = Ratio();
    auto extents = LongProperty(x_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() >= 4)
        return ToMargins(extents, r);
    if (window->isVisible() || !Supported("_NET_REQUEST_FRAME_EXTENTS"))
        return {};

    // Before the window is mapped the window manager answers a request by setting the
    // property on the window; a bounded wait keeps a silent one from holding the start-up.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = w;
    request.xclient.message_type = XInternAtom(x_, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(x_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x_);
    for (int i = 0; i < 300; ++i) {
        extents = LongProperty(x_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (extents.size() >= 4)
            return ToMargins(extents, r);
        usleep(10000);
    }
    return {};
}

void XManagedDisplay::WatchLateFrame(QWidget* window, std::function<QRect(const QMargins& frame)> room)
{
    // Owned by the window. A window manager that sizes the window (Xwayland's under a
    // compositor) also frames it within the room it gives, and placing the window again would
    // take it out of its maximised state; what it may do instead is drop that state.
    if (CompositorSizesWindow()) {
        new StayMaximised(window, XInternAtom(x_, "_NET_WM_STATE", False), [this, window] { return Maximised(window); });
        return;
    }
    new LateFrame(window, std::move(room));
}

StayMaximised::Answer XManagedDisplay::Maximised(QWidget* window)
{
    const Window w = Window(window->winId());
    // Until the window manager has taken the window in, the state on it is the program's own.
    const Atom wmState = XInternAtom(x_, "WM_STATE", False);
    if (LongProperty(x_, w, "WM_STATE", wmState).empty())
        return StayMaximised::Answer::NotManaged;
    const Atom vertical = XInternAtom(x_, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(x_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    const auto state = LongProperty(x_, w, "_NET_WM_STATE", XA_ATOM);
    const auto has = [&state](Atom a) { return std::find(state.begin(), state.end(), long(a)) != state.end(); };
    if (has(vertical) && has(horizontal))
        return StayMaximised::Answer::Maximised;
    // The request a mapped window makes to change its state (EWMH): add both.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = w;
    request.xclient.message_type = XInternAtom(x_, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = long(vertical);
    request.xclient.data.l[2] = long(horizontal);
    request.xclient.data.l[3] = 1;
    XSendEvent(x_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x_);
    return StayMaximised::Answer::Asked;
}
