#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace kestrane {

// The progress of a long render on a terminal: one line, redrawn in place.
//
//   [##############----------------]  47%  0:12 elapsed  0:14 left
class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    // Draws on `out` (a terminal) every tenth of a second at most.
    explicit ProgressBar(std::FILE* out, int total);

    void Update(int done);
    // The last state drawn, and the line ended.
    void Finish(int done);
    // Clears the line, so that what follows starts on a clean one.
    void Clear();

    // The line for `done` of `total` after `elapsed` seconds, `columns` characters at most.
    // The time left is estimated from the rate so far, once there is one.
    static std::string Line(int done, int total, double elapsed, int columns);

private:
    std::FILE* out_;
    int total_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
    bool drawn_ = false;
};

}  // namespace kestrane
