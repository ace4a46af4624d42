#pragma once

#include <chrono>

// When work that holds the user-interface thread (a render, column after column) may show its
// progress on the screen. The work reports far more often than anyone can see: a picture has
// hundreds or thousands of columns. Sending each report to the screen would make the program
// wait for the X server, or on Wayland for the compositor to hand a buffer back, after every
// column. So a frame goes out only when what it shows has changed (the caller knows that), no
// sooner than kInterval after the one before, and only when the display has taken the one
// before (FrameGate): a frame the display is not ready for is skipped, never waited for.
//
// Work that starts afresh shows its first frame only after kFirstFrame: what ends sooner looks
// instant to the user and needs no progress, and it ends with a single frame, the finished one,
// sent by the event loop. A frame costs more than its paint: a compositor that draws in
// software draws it again, on the cores the work runs on.
//
// The decisions take the time as a value and keep no clock of their own.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // About 30 frames a second while work shows its progress.
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(33);
    // A tenth of a second: below it a result reads as immediate.
    static constexpr Clock::duration kFirstFrame = std::chrono::milliseconds(100);

    // Whether a frame may go out at `now`.
    bool Due(Clock::time_point now) const { return !timed_ || now >= next_; }
    // A frame went out at `now`.
    void Shown(Clock::time_point now)
    {
        next_ = now + kInterval;
        timed_ = true;
    }
    // New work began at `now`.
    void Began(Clock::time_point now)
    {
        next_ = now + kFirstFrame;
        timed_ = true;
    }

private:
    Clock::time_point next_{};
    bool timed_ = false;  // before the first frame or start, a frame may go out at once
};
