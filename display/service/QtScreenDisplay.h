#pragma once

#include <memory>

#include "display/service/DisplayService.h"

class FrameGate;

// Sessions where the display cannot be switched (Wayland, offscreen, an X server without RandR
// 1.2): the size is the primary screen's as Qt reports it, its work area is Qt's available
// geometry, and no mode is possible. On a Wayland session the compositor sizes the window; on
// X the window manager's late frame is watched as XManagedDisplay does.
class QtScreenDisplay : public DisplayService {
public:
    enum class Session { Plain, Wayland, X };

    explicit QtScreenDisplay(Session session = Session::Plain);
    // `frames` paces renders' frames on a display that can tell when it took one.
    QtScreenDisplay(Session session, std::unique_ptr<FrameGate> frames);
    ~QtScreenDisplay() override;

    QSize ScreenSize() override;
    bool TestMode(int width, int height) override;
    int SetMode(int width, int height) override;
    int RestoreMode() override;
    QRect WorkArea() override;
    bool CompositorSizesWindow() override { return session_ == Session::Wayland; }
    void WatchLateFrame(QWidget* window, std::function<QRect(const QMargins& frame)> room) override;
    FrameGate* Frames() override { return frames_.get(); }

private:
    Session session_;
    std::unique_ptr<FrameGate> frames_;
};
