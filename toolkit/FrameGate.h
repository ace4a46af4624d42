#pragma once

class QWidget;

// The display's word on whether it has taken the last frame of a top-level window. Work that
// holds the user-interface thread asks before each frame it sends, and skips a frame the
// display is not ready for rather than wait. Where the display cannot tell (X11, offscreen)
// there is no gate: always ready.
class FrameGate {
public:
    virtual ~FrameGate() = default;
    virtual bool Ready(QWidget& window) = 0;
};
