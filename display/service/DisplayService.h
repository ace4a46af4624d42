#pragma once

#include <functional>
#include <string>

#include <QMargins>
#include <QRect>
#include <QSize>

class FrameGate;
class QWidget;

// What the program needs of the display: the screen's size, read afresh at every call,
// and whether a size can be set, setting it for this run of the program, and putting the
// user's display back.
class DisplayService {
public:
    virtual ~DisplayService() = default;

    virtual QSize ScreenSize() = 0;
    virtual bool TestMode(int width, int height) = 0;
    // 0 on success, as the platform reports it; callers need not look at it.
    virtual int SetMode(int width, int height) = 0;

    // Gives the user back the display they had before this program first switched it; nothing
    // when this run never switched (or another run that switched is still going). 0 when
    // done or nothing was due.
    virtual int RestoreMode() = 0;
    // What a helper process needs to do the same after this process is gone; empty when no
    // helper can do it.
    virtual std::string RestoreTicket() { return {}; }
    // The room the desktop gives a window: the primary monitor less the panels that reserve
    // space, at its place on the desktop, in logical pixels, read afresh at every call.
    // Without a desktop around the program that is the whole screen.
    virtual QRect WorkArea() { return {QPoint(0, 0), ScreenSize()}; }
    // The frame (left, top, right, bottom) that the window manager puts around this
    // top-level window, in logical pixels, known even before the window is first shown
    // where the window manager tells it; none without a window manager.
    virtual QMargins FrameExtents(QWidget* window)
    {
        (void)window;
        return {};
    }
    // Whether the compositor or window manager sizes the main window. One that publishes no
    // work area (every Wayland compositor, and X window managers such as Xwayland's under
    // weston) knows where its panels are and the program does not: the window asks to be
    // maximised and is laid out for the size it is given. Otherwise the program places the
    // window in WorkArea() itself.
    virtual bool CompositorSizesWindow() { return false; }
    // A window manager that tells the frame only by putting it around the window lets the
    // window come up as if it had none, too large for its room. Where that can happen (X),
    // this watches the window until it is framed and then places it again in room(frame),
    // asked at that moment, if the framed window does not fit there; nothing elsewhere, nor
    // where the compositor sizes the window.
    virtual void WatchLateFrame(QWidget* window, std::function<QRect(const QMargins& frame)> room)
    {
        (void)window;
        (void)room;
    }
    // Whether the display has taken a window's last frame, for work that holds the event loop
    // and sends frames meanwhile; none where every frame may go out (X11, offscreen). Lives as
    // long as the service.
    virtual FrameGate* Frames() { return nullptr; }
};
