#pragma once

#include <memory>

#include "display/managers/DesktopFileProperty.h"
#include "display/managers/StayMaximised.h"
#include "display/service/XRandRDisplay.h"

// The display under X with a window manager around the program: besides the modes, it answers
// where a window may go (the primary monitor less the panels' reserved space, as the
// window manager publishes it) and how large the window manager's frame is. It keeps an X
// connection of its own for these questions, so the answers are the server's at the moment
// of the call. Every top-level window of the program names its desktop entry for KDE's window
// manager (DesktopFileProperty).
class XManagedDisplay : public XRandRDisplay {
public:
    explicit XManagedDisplay(const char* displayName = nullptr);
    ~XManagedDisplay() override;

    QRect WorkArea() override;
    // Asks the window manager for the frame before the window is first shown and waits,
    // bounded, for its answer.
    QMargins FrameExtents(QWidget* window) override;
    // Xwayland, where the compositor's window manager sizes the window; or a window manager
    // that publishes no work area but maximises windows.
    bool CompositorSizesWindow() override;
    // See LateFrame.
    void WatchLateFrame(QWidget* window, std::function<QRect(const QMargins& frame)> room) override;

private:
    // Whether the window manager has the window maximised; when not, asks it to, as a mapped
    // window asks.
    StayMaximised::Answer Maximised(QWidget* window);
    // The window manager's check window when one runs, 0 otherwise.
    unsigned long WindowManager();
    bool Supported(const char* atom);
    double Ratio() const;

    Display* x_ = nullptr;
    unsigned long root_ = 0;
    std::unique_ptr<DesktopFileProperty> desktopFile_;
};
