/*
 * Draws a one-line progress display by going back to the line's start and overwriting it. Update()
 * measures time from construction and prints what Line() composes. The flag drawn_ records whether
 * an unfinished line stands on the terminal; it steers the throttle in Update() and lets Clear()
 * do nothing when there is none.
 */
#include "render/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace kestrane {

namespace {

std::string Duration(double seconds)
{
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* out, int total)
    : out_(out), total_(std::max(1, total)), start_(Clock::now())
{
}

std::string ProgressBar::Line(int done, int total, double elapsed, int columns)
{
    total = std::max(1, total);
    done = std::clamp(done, 0, total);
    const double fraction = static_cast<double>(done) / total;
    // Whole percents, rounded down: 100% only when everything is done.
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(std::floor(fraction * 100)));
    std::string times = "  " + Duration(elapsed) + " elapsed";
    // Time left is the elapsed time scaled by work left over work done: 12 s at 47 of 100 gives 12
    // * 53 / 47, shown as 0:14.
    if (done > 0 && done < total)
        times += "  " + Duration(elapsed * (total - done) / done) + " left";
    else if (done < total)
        times += "  --:-- left";
    const std::string tail = std::string("  ") + percent + times;
    // Two columns go to the brackets. A 31-character tail in 79 columns leaves 46, capped at 40;
    // below 5 the bar is dropped and the text cut to fit.
    const int barWidth = std::min(40, columns - static_cast<int>(tail.size()) - 2);
    if (barWidth < 5)
        return (std::string(percent) + times).substr(0, static_cast<std::size_t>(std::max(0, columns)));
    const int filled = static_cast<int>(std::floor(fraction * barWidth));
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '-') + "]" + tail;
}

void ProgressBar::Update(int done)
{
    const Clock::time_point now = Clock::now();
    if (drawn_ && done < total_ && now - lastDrawn_ < std::chrono::milliseconds(100))
        return;
    lastDrawn_ = now;
    drawn_ = true;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // Short of a terminal's usual 80 columns, so that the line never wraps.
    std::fprintf(out_, "\r%s\033[K", Line(done, total_, elapsed, 79).c_str());
    std::fflush(out_);
}

void ProgressBar::Finish(int done)
{
    // Resetting drawn_ gets the last state past the 100 ms throttle even when done is short of the
    // total. The reset after the newline keeps a later Clear() off the finished line.
    drawn_ = false;
    Update(done);
    std::fputc('\n', out_);
    std::fflush(out_);
    drawn_ = false;
}

void ProgressBar::Clear()
{
    if (!drawn_)
        return;
    std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
    drawn_ = false;
}

}  // namespace kestrane
