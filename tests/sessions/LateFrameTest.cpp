// Under a window manager that frames windows without saying beforehand how large the frame is
// (no EWMH at all, as twm and other older managers), the window first comes up with its client
// area as large as the screen; once it is framed it is placed again, so that the window with
// its frame fits the screen and the page is laid out for the smaller client area.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <poll.h>

#include "tests/support/harness/Probe.h"
#include "tests/support/harness/WaitFor.h"
#include "tests/support/harness/XvfbDisplay.h"

// Last: Xlib's macros clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using harness::Probe;
using harness::WaitFor;
using harness::XvfbDisplay;

// The frame this manager draws: a title bar on top, thin borders elsewhere.
constexpr int kLeft = 3;
constexpr int kTop = 21;
constexpr int kRight = 3;
constexpr int kBottom = 3;

// The smallest window manager that frames: it takes over the root window's substructure,
// reparents every window that asks to be mapped into a frame of its own, follows the client's
// requests to move and resize, and tells the client where it now is with a synthetic
// ConfigureNotify, as the X conventions ask. It publishes nothing.
class Framer {
public:
    explicit Framer(const std::string& display) : display_(XOpenDisplay(display.c_str()))
    {
        if (!display_)
            return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        thread_ = std::thread([this] { Run(); });
    }
    ~Framer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (display_)
            XCloseDisplay(display_);
    }
    bool Running() const { return display_ != nullptr; }

    // The frame around client, on the screen; empty before it is framed.
    bool FrameOf(unsigned long client, int& x, int& y, int& w, int& h)
    {
        x = frameX_;
        y = frameY_;
        w = frameW_;
        h = frameH_;
        return framed_ == client && w > 0;
    }

private:
    void Run()
    {
        pollfd in = {ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            if (!XPending(display_)) {
                poll(&in, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == MapRequest)
                Frame(event.xmaprequest.window);
            else if (event.type == ConfigureRequest)
                Configure(event.xconfigurerequest);
        }
    }

    void Frame(Window client)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, client, &a))
            return;
        const Window frame = XCreateSimpleWindow(display_, DefaultRootWindow(display_), a.x, a.y,
                                                 a.width + kLeft + kRight, a.height + kTop + kBottom, 0, 0, 0x808080);
        XSelectInput(display_, frame, SubstructureRedirectMask | SubstructureNotifyMask);
        XAddToSaveSet(display_, client);
        XReparentWindow(display_, client, frame, kLeft, kTop);
        XMapWindow(display_, frame);
        XMapWindow(display_, client);
        frames_[client] = frame;
        Place(client, a.x, a.y, a.width, a.height);
    }

    void Configure(const XConfigureRequestEvent& request)
    {
        const auto framed = frames_.find(request.window);
        if (framed == frames_.end()) {
            XWindowChanges changes = {request.x, request.y, request.width, request.height, request.border_width,
                                      request.above, request.detail};
            XConfigureWindow(display_, request.window, request.value_mask, &changes);
            XSync(display_, False);
            return;
        }
        XWindowAttributes a;
        XGetWindowAttributes(display_, request.window, &a);
        Window child = 0;
        int x = 0;
        int y = 0;
        XTranslateCoordinates(display_, framed->second, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        // The position asked for is the client's own under static gravity, otherwise the top
        // left of the frame.
        XSizeHints hints = {};
        long supplied = 0;
        const bool isStatic = XGetWMNormalHints(display_, request.window, &hints, &supplied)
                              && (hints.flags & PWinGravity) && hints.win_gravity == StaticGravity;
        if (request.value_mask & CWX)
            x = request.x - (isStatic ? kLeft : 0);
        if (request.value_mask & CWY)
            y = request.y - (isStatic ? kTop : 0);
        const int w = request.value_mask & CWWidth ? request.width : a.width;
        const int h = request.value_mask & CWHeight ? request.height : a.height;
        XResizeWindow(display_, request.window, unsigned(w), unsigned(h));
        Place(request.window, x, y, w, h);
    }

    // The frame at (x, y) around a client of w x h, and the client told so.
    void Place(Window client, int x, int y, int w, int h)
    {
        XMoveResizeWindow(display_, frames_[client], x, y, unsigned(w + kLeft + kRight), unsigned(h + kTop + kBottom));
        XEvent notify = {};
        notify.xconfigure.type = ConfigureNotify;
        notify.xconfigure.event = client;
        notify.xconfigure.window = client;
        notify.xconfigure.x = x + kLeft;
        notify.xconfigure.y = y + kTop;
        notify.xconfigure.width = w;
        notify.xconfigure.height = h;
        XSendEvent(display_, client, False, StructureNotifyMask, &notify);
        XSync(display_, False);
        frameX_ = x;
        frameY_ = y;
        frameW_ = w + kLeft + kRight;
        frameH_ = h + kTop + kBottom;
        framed_ = client;
    }

    Display* display_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::map<Window, Window> frames_;
    std::atomic<unsigned long> framed_ = 0;
    std::atomic<int> frameX_ = 0;
    std::atomic<int> frameY_ = 0;
    std::atomic<int> frameW_ = 0;
    std::atomic<int> frameH_ = 0;
};

// The client size the window says it has.
bool ClientSize(Probe& probe, int& w, int& h)
{
    if (!probe.Send("state"))
        return false;
    return std::sscanf(probe.ReadLine().c_str(), "state %d %d", &w, &h) == 2;
}

TEST(LateFrame, FramedWindowIsPlacedAgainToFitTheScreen)
{
    constexpr int screenW = 1280;
    constexpr int screenH = 1024;
    XvfbDisplay x(screenW, screenH);
    if (!x.Ok())
        GTEST_SKIP() << "no virtual X server (Xvfb) could be started here";
    Framer framer(x.Name());
    ASSERT_TRUE(framer.Running());

    Probe probe(KESTRANE_PROBE, {"window"}, x.Name());
    ASSERT_TRUE(probe.Started());
    unsigned long window = 0;
    ASSERT_EQ(std::sscanf(probe.ReadLine().c_str(), "ready %lu", &window), 1);

    // The client area that leaves room for the frame, and the frame on the screen; the window
    // says its new size before the window manager has framed it at that size.
    const int wantW = screenW - kLeft - kRight;
    const int wantH = screenH - kTop - kBottom;
    int w = 0;
    int h = 0;
    int fx = 0;
    int fy = 0;
    int fw = 0;
    int fh = 0;
    const auto fits = [&] {
        return framer.FrameOf(window, fx, fy, fw, fh) && fx >= 0 && fy >= 0 && fx + fw <= screenW
               && fy + fh <= screenH;
    };
    EXPECT_TRUE(WaitFor([&] { return ClientSize(probe, w, h) && w == wantW && h == wantH && fits(); }))
        << "the window is " << w << "x" << h << ", not " << wantW << "x" << wantH << "; its frame is at " << fx
        << "," << fy << ", " << fw << "x" << fh << ", on a screen of " << screenW << "x" << screenH;
    probe.Send("quit");
    probe.Wait();
}

} // namespace
