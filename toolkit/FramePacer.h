#pragma once

#include <chrono>

// When work that holds the user-interface thread (a render, column after column) may show its
// progress on the screen. The work reports far more often than anyone can see: a picture has
// hundreds or thousands of columns. Sending each report to the screen would make the program
// wait for the X server, or on Wayland for the compositor to hand a buffer back, after every
// column. So a frame goes out only when what it shows has changed (the caller knows that), no
// sooner than kInterval after the one before, and only when the display has taken the one
// before (FrameGate): a frame the display is not ready for is skipped, never waited for. The
// decisions take the time as a value and keep no clock of their own.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // About 30 frames a second.
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(33);

    // Whether a frame may go out at `now`.
    bool Due(Clock::time_point now) const { return !shown_ || now - last_ >= kInterval; }
    // A frame went out at `now`.
    void Shown(Clock::time_point now)
    {
        last_ = now;
        shown_ = true;
    }

private:
    Clock::time_point last_{};
    bool shown_ = false;
};
