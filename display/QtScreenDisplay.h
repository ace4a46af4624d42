#pragma once

#include "DisplayService.h"

// Sessions where the display cannot be switched (Wayland, offscreen): the size is the
// primary screen's as Qt reports it, its work area is Qt's available geometry, and no mode
// is possible. On a Wayland session the compositor sizes the window.
class QtScreenDisplay : public DisplayService {
public:
    explicit QtScreenDisplay(bool compositorSizesWindow = false) : compositorSizesWindow_(compositorSizesWindow) {}

    QSize ScreenSize() override;
    bool TestMode(int width, int height) override;
    int SetMode(int width, int height) override;
    int RestoreMode() override;
    QRect WorkArea() override;
    bool CompositorSizesWindow() override { return compositorSizesWindow_; }

private:
    bool compositorSizesWindow_;
};
