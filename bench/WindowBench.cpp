// How long a user waits in the window, against the renderers alone on the same pictures.
//
// Each room is a display of its own, started here: Xvfb at 1366 x 768, at 2732 x 1536 with
// QT_SCALE_FACTOR=2 and at 3840 x 2160 with Xft.dpi 192; headless weston (Wayland, Qt's
// wayland platform) at 1366 x 768 and at 2732 x 1536 with scale 2, GNOME's mutter, sway and
// KDE's KWin at 1920 x 1080; and the X clients of weston's Xwayland at 1366 x 768 and mutter's
// and KWin's at 1920 x 1080. The program's window runs
// there (the frames part of tests/support/probe) and is driven as a user drives it:
//   - a change of the colour count, 32 <-> 64 (both pictures are rendered again);
//   - a change to 1024 colours from 32 or 64 (both pictures again, the black points sixteen
//     times dearer); the count then goes back, unmeasured, and the plain loop sits this one
//     out: it would take most of a minute a round at the larger sizes;
//   - a click near the left edge of the Mandelbrot picture (a cheap Julia set);
//   - at 1024 colours, mouse moves over the Mandelbrot picture with the orbit view on and off
//     (the readout, the sketch and, when on, the orbit's layers), the two taking turns.
// Each click is made as a hand makes it, after a quarter of a second in which the window and
// the display are idle, the button held down for a tenth of a second. The window's time runs
// from the moment its handler starts (the release of a radio button, the press on a picture)
// until both pictures are on the screen (on X a round trip after the last flush; on Wayland
// the commit is sent). Each room also reports its start-up, from the program's start to its
// last flush before it stayed still for a second. Between two clicks the same pictures are
// computed here without a window, after the same idle quarter of a second, by the renderers
// as the window runs them (fast loop, all threads) and by the plain one-thread loop. The
// three take turns, round after round, so load from elsewhere falls on all of them alike;
// each keeps its minimum and median.
//
// With --trace, each click of the window is written as it comes: the handler's own time, the
// rest until the pictures were on the screen, the gauge's frames and the window's flushes.
//
//   kestrane_window_bench [--rounds N] [--filter TEXT] [--trace]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/ColumnPool.h"
#include "core/Render.h"
#include "core/ViewWindow.h"
#include "tests/support/harness/Probe.h"
#include "tests/support/harness/TestDisplay.h"

using namespace kestrane;
using harness::TestDisplay;

namespace {

struct Room {
    std::string name;
    TestDisplay::Room display;
};

struct Times {
    std::vector<double> ms;
    double Min() const { return *std::min_element(ms.begin(), ms.end()); }
    double Median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Both pictures of one state computed without a window; `plain` on one thread, else as the
// window computes them.
double Compute(int mandel, int julia, int limit, double cre, double cim, bool plain, ColumnPool& pool, bool both)
{
    std::vector<int> counts(static_cast<std::size_t>(std::max(mandel, julia) + 1) * (std::max(mandel, julia) + 1));
    std::vector<ComplexPoint> points(static_cast<std::size_t>(mandel + 1) * (mandel + 1));
    // From the same pause as the window's clicks (see the probe): the processors have been idle.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto start = std::chrono::steady_clock::now();
    if (both) {
        const auto column = [&](int x) {
            int* c = &counts[static_cast<std::size_t>(x) * (mandel + 1)];
            ComplexPoint* p = &points[static_cast<std::size_t>(x) * (mandel + 1)];
            if (plain)
                MandelColumnReference(kMandelDefaultWindow, mandel, mandel, x, limit, c, p);
            else
                MandelColumn(kMandelDefaultWindow, mandel, mandel, x, limit, c, p);
        };
        if (plain)
            for (int x = 0; x <= mandel; ++x)
                column(x);
        else
            pool.Run(mandel + 1, column, [](int) {});
    }
    const auto column = [&](int x) {
        int* c = &counts[static_cast<std::size_t>(x) * (julia + 1)];
        if (plain)
            JuliaColumnReference(kJuliaDefaultWindow, julia, x, cre, cim, limit, c);
        else
            JuliaColumn(kJuliaDefaultWindow, julia, x, cre, cim, limit, c);
    };
    if (plain)
        for (int x = 0; x <= julia; ++x)
            column(x);
    else
        pool.Run(julia + 1, column, [](int) {});
    return Since(start);
}

std::string Processor()
{
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown processor";
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one;
}

void Report(const char* what, const Times& window, const Times& fast, const Times& plain)
{
    if (plain.ms.empty()) {
        std::printf("  %-22s window %8.1f ms (median %8.1f) | renderers %8.1f ms (%8.1f) | window / renderers %5.2f\n",
                    what, window.Min(), window.Median(), fast.Min(), fast.Median(), window.Min() / fast.Min());
        return;
    }
    std::printf("  %-22s window %8.1f ms (median %8.1f) | renderers %8.1f ms (%8.1f) | plain loop, one thread "
                "%8.1f ms (%8.1f) | window / renderers %5.2f | window / plain loop %5.2f\n",
                what, window.Min(), window.Median(), fast.Min(), fast.Median(), plain.Min(), plain.Median(),
                window.Min() / fast.Min(), window.Min() / plain.Min());
}

bool RunRoom(const Room& room, int rounds, bool trace, ColumnPool& pool)
{
    const auto display = TestDisplay::Start(room.display);
    if (!display->Ok()) {
        std::printf("%s: skipped, %s\n", room.name.c_str(), display->Failure().c_str());
        return false;
    }
    harness::Probe probe(KESTRANE_PROBE, {"frames"}, display->Environment());
    int mandel = 0;
    int julia = 0;
    double startup = 0;
    int startupStalls = 0;
    if (!probe.Started() ||
        std::sscanf(probe.ReadLine().c_str(), "ready %d %d %lf %d", &mandel, &julia, &startup, &startupStalls) != 4) {
        std::printf("%s: the window did not come up\n", room.name.c_str());
        return false;
    }
    struct Done {
        double ms = 0;
        double cre = 0, cim = 0;
        int colours = 0;
    };
    const auto click = [&probe, trace](const std::string& command) {
        probe.Send(command);
        Done d;
        int gaugePaints = 0, syncs = 0, columns = 0, stalls = 0;
        double handler = 0;
        std::sscanf(probe.ReadLine().c_str(), "done %lf %d %d %d %d %lf %lf %d %lf", &d.ms, &gaugePaints, &syncs,
                    &columns, &stalls, &d.cre, &d.cim, &d.colours, &handler);
        if (trace)
            std::printf("    %-12s %7.1f ms: handler %7.1f, then %6.1f | %d gauge frames, %d flushes, %d waits\n",
                        command.c_str(), d.ms, handler, d.ms - handler, gaugePaints, syncs, stalls);
        return d;
    };

    // A first click sets C, which the colour changes then render the Julia set for.
    const Done first = click("julia");
    const double cre = first.cre, cim = first.cim;
    Times colourWindow, colourFast, colourPlain, juliaWindow, juliaFast, juliaPlain, manyWindow, manyFast;
    for (int round = 0; round < rounds; ++round) {
        // Each round changes the colour count, 32 and 64 in turn; the order within a round rotates.
        const int colours = round % 2 == 0 ? 64 : 32;
        for (int turn = 0; turn < 3; ++turn)
            switch ((round + turn) % 3) {
            case 0:
                colourWindow.ms.push_back(click("colours " + std::to_string(colours)).ms);
                juliaWindow.ms.push_back(click("julia").ms);
                manyWindow.ms.push_back(click("colours 1024").ms);
                click("colours " + std::to_string(colours));
                break;
            case 1:
                colourFast.ms.push_back(Compute(mandel, julia, colours, cre, cim, false, pool, true));
                juliaFast.ms.push_back(Compute(mandel, julia, colours, cre, cim, false, pool, false));
                manyFast.ms.push_back(Compute(mandel, julia, 1024, cre, cim, false, pool, true));
                break;
            default:
                colourPlain.ms.push_back(Compute(mandel, julia, colours, cre, cim, true, pool, true));
                juliaPlain.ms.push_back(Compute(mandel, julia, colours, cre, cim, true, pool, false));
                break;
            }
    }
    // The mouse over the Mandelbrot picture at 1024 colours, the orbit view on and off in turn.
    click("colours 1024");
    Times movesOff, movesOn;
    const auto moves = [&probe](const char* view) {
        probe.Send(std::string("moves ") + view);
        double ms = 0;
        std::sscanf(probe.ReadLine().c_str(), "moved %lf", &ms);
        return ms;
    };
    for (int round = 0; round < rounds; ++round) {
        const bool onFirst = round % 2 == 1;
        movesOff.ms.push_back(0);
        movesOn.ms.push_back(0);
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == onFirst)
                movesOn.ms.back() = moves("on");
            else
                movesOff.ms.back() = moves("off");
        }
    }
    probe.Send("quit");
    int status = 0;
    probe.WaitWithin(20000, status);
    std::printf("%s: pictures %d and %d device pixels; start-up until the window was still %.0f ms, %d waits "
                "for a buffer\n",
                room.name.c_str(), mandel, julia, startup, startupStalls);
    Report("colour count 32 <-> 64", colourWindow, colourFast, colourPlain);
    Report("Julia click, left edge", juliaWindow, juliaFast, juliaPlain);
    Report("colour count to 1024", manyWindow, manyFast, Times{});
    std::printf("  %-22s orbit view off %6.2f ms (median %6.2f) | on %6.2f ms (%6.2f) | on / off %5.2f\n",
                "mouse move, 1024", movesOff.Min(), movesOff.Median(), movesOn.Min(), movesOn.Median(),
                movesOn.Min() / movesOff.Min());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 7;
    bool trace = false;
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--filter") && i + 1 < argc)
            filter = argv[++i];
        else if (!std::strcmp(argv[i], "--trace"))
            trace = true;
    }
    const std::vector<Room> rooms = {
        {"Xvfb 1366x768", {TestDisplay::Kind::Xvfb, 1366, 768, 1, false}},
        {"Xvfb 2732x1536, QT_SCALE_FACTOR=2", {TestDisplay::Kind::Xvfb, 2732, 1536, 2, false}},
        {"Xvfb 3840x2160, Xft.dpi 192", {TestDisplay::Kind::Xvfb, 3840, 2160, 2, true}},
        {"weston (Wayland) 1366x768", {TestDisplay::Kind::Weston, 1366, 768, 1, false}},
        {"weston (Wayland) 2732x1536, scale 2", {TestDisplay::Kind::Weston, 2732, 1536, 2, false}},
        {"mutter (Wayland) 1920x1080", {TestDisplay::Kind::Mutter, 1920, 1080, 1, false}},
        {"sway (Wayland) 1920x1080", {TestDisplay::Kind::Sway, 1920, 1080, 1, false}},
        {"KWin (Wayland) 1920x1080", {TestDisplay::Kind::KWin, 1920, 1080, 1, false}},
        {"weston (Xwayland) 1366x768", {TestDisplay::Kind::Weston, 1366, 768, 1, false, true}},
        {"mutter (Xwayland) 1920x1080", {TestDisplay::Kind::Mutter, 1920, 1080, 1, false, true}},
        {"KWin (Xwayland) 1920x1080", {TestDisplay::Kind::KWin, 1920, 1080, 1, false, true}},
    };
    std::printf("%s, load %s at the start\n", Processor().c_str(), Load().c_str());
    ColumnPool pool;
    for (const Room& room : rooms)
        if (filter.empty() || room.name.find(filter) != std::string::npos)
            RunRoom(room, rounds, trace, pool);
    std::printf("load %s at the end\n", Load().c_str());
    return 0;
}
