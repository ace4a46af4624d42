#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ColumnPool.h"
#include "Preview.h"
#include "Render.h"
#include "ViewWindow.h"

// Each picture is rendered three ways per run: "plain", the plain escape loop one column after
// another on one thread; "fast_one_thread", the fast loop (cycle shortcut, two orbits side by
// side) on one thread; and "fast", the fast loop with the columns on all cores, as the window
// runs it. All report pixels and escape steps per second of wall time; the steps are those
// the plain loop takes for the picture, so the rates compare directly. The fast ones also
// report their speed-up over the plain run of the same picture in the same process.

namespace kestrane {
namespace {

// Picture sizes on a 1280 x 1024 screen: the page is 1280 wide and about 1000 high (the
// screen less the tab row), so each picture box is round(1280 / 2) - 6 = 634 and the picture
// inside it 632 x 632; the sketch box left below them is 1000 - 634 - 6 - 19 = 341 high and
// its paint box 339 x 339.
constexpr int kPicture = 632;
constexpr int kSketch = 339;

enum class Kind { Mandelbrot, Julia };

struct Case {
    std::string name;
    Kind kind;
    ViewWindow window;
    int size;  // W = H for both pictures
    int limit;
    double cre = 0, cim = 0;  // Julia constant, stored imaginary part
};

ViewWindow Zoomed(ViewWindow w, std::initializer_list<int> cells, const ViewWindow& defaults)
{
    for (const int cell : cells)
        ApplyZoomCell(w, static_cast<std::uint8_t>(cell), defaults);
    return w;
}

struct Buffers {
    explicit Buffers(const Case& c)
        : rows(c.size + 1),
          counts(static_cast<std::size_t>(rows) * (c.size + 1)),
          points(counts.size())
    {
    }
    int rows;
    std::vector<int> counts;
    std::vector<ComplexPoint> points;
};

void ComputeColumn(const Case& c, Buffers& b, int x, bool plain)
{
    int* counts = &b.counts[static_cast<std::size_t>(x) * b.rows];
    ComplexPoint* points = &b.points[static_cast<std::size_t>(x) * b.rows];
    if (c.kind == Kind::Mandelbrot) {
        if (plain)
            MandelColumnReference(c.window, c.size, c.size, x, c.limit, counts, points);
        else
            MandelColumn(c.window, c.size, c.size, x, c.limit, counts, points);
    } else {
        if (plain)
            JuliaColumnReference(c.window, c.size, x, c.cre, c.cim, c.limit, counts);
        else
            JuliaColumn(c.window, c.size, x, c.cre, c.cim, c.limit, counts);
    }
}

// Steps the plain loop takes: the count of an escaped point, the limit for a black one.
double PlainSteps(const Case& c, const Buffers& b)
{
    double steps = 0;
    for (const int n : b.counts)
        steps += n == 0 ? c.limit : n;
    return steps;
}

ColumnPool& Pool()
{
    static ColumnPool pool;
    return pool;
}

std::map<std::string, double>& PlainSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, double seconds, double pixels, double steps)
{
    const double perRender = seconds / static_cast<double>(state.iterations());
    state.counters["pixels/s"] = pixels / perRender;
    state.counters["steps/s"] = steps / perRender;
}

// The plain run of the same case, when it ran before in this process.
void SpeedUp(benchmark::State& state, const std::string& name, double seconds)
{
    const auto plain = PlainSeconds().find(name);
    if (plain != PlainSeconds().end())
        state.counters["speed-up"] = plain->second / (seconds / static_cast<double>(state.iterations()));
}

void RenderPlain(benchmark::State& state, const Case& c)
{
    Buffers b(c);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int x = 0; x <= c.size; ++x)
            ComputeColumn(c, b, x, true);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(b.counts.data());
    }
    PlainSeconds()[c.name] = seconds / static_cast<double>(state.iterations());
    Report(state, seconds, static_cast<double>(b.counts.size()), PlainSteps(c, b));
    state.counters["speed-up"] = 1;
    state.counters["threads"] = 1;
}

// The fast loop alone, on the calling thread: the part of the speed-up that is not the cores.
void RenderFastOneThread(benchmark::State& state, const Case& c)
{
    Buffers b(c);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int x = 0; x <= c.size; ++x)
            ComputeColumn(c, b, x, false);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(b.counts.data());
    }
    Report(state, seconds, static_cast<double>(b.counts.size()), PlainSteps(c, b));
    SpeedUp(state, c.name, seconds);
    state.counters["threads"] = 1;
}

void RenderFast(benchmark::State& state, const Case& c)
{
    Buffers b(c);
    long columnsDone = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Pool().Run(c.size + 1, [&](int x) { ComputeColumn(c, b, x, false); },
                   [&](int) { ++columnsDone; });
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(b.counts.data());
    }
    benchmark::DoNotOptimize(columnsDone);
    Report(state, seconds, static_cast<double>(b.counts.size()), PlainSteps(c, b));
    SpeedUp(state, c.name, seconds);
    state.counters["threads"] = Pool().Threads();
}

// The sketch under the cursor, redrawn at every mouse move: the start picture's point 0 (a
// third of the box does not escape) and a point outside the set.
constexpr ComplexPoint kSketchPoints[] = {{0, 0}, {-0.75, 0.1}};

// The sketch keeps the plain loop: its orbits end within 24 steps, too soon for stepping two
// at a time to pay, and it runs on the calling thread at every mouse move.
void Sketch(benchmark::State& state)
{
    std::vector<Color> pixels(static_cast<std::size_t>(kSketch) * kSketch);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const ComplexPoint p : kSketchPoints)
            PreviewSketch(kSketch, p, pixels.data(), kSketch);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(pixels.data());
    }
    const double perSketch =
        seconds / static_cast<double>(state.iterations()) / std::size(kSketchPoints);
    state.counters["pixels/s"] = static_cast<double>(pixels.size()) / perSketch;
    state.counters["ms/sketch"] = perSketch * 1e3;
}

std::vector<Case> Cases()
{
    const ViewWindow m = kMandelDefaultWindow;
    const ViewWindow j = kJuliaDefaultWindow;
    return {
        {"1_mandelbrot_default/32", Kind::Mandelbrot, m, kPicture, 32},
        {"1_mandelbrot_default/1024", Kind::Mandelbrot, m, kPicture, 1024},
        {"2_mandelbrot_centre_ninth_twice/1024", Kind::Mandelbrot, Zoomed(m, {5, 5}, m), kPicture,
         1024},
        // Seven steps into the seahorse valley: 4% black, 95% escape after 100 to 1023 steps.
        {"3_mandelbrot_seahorse_valley/1024", Kind::Mandelbrot,
         Zoomed(m, {5, 5, 2, 5, 8, 6, 1}, m), kPicture, 1024},
        {"4_julia_c=-0.75+0.1i/1024", Kind::Julia, j, kPicture, 1024, -0.75, 0.1},
    };
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv)
{
    using namespace kestrane;
    for (const Case& c : Cases()) {
        benchmark::RegisterBenchmark((c.name + "/plain").c_str(),
                                     [c](benchmark::State& s) { RenderPlain(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((c.name + "/fast_one_thread").c_str(),
                                     [c](benchmark::State& s) { RenderFastOneThread(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((c.name + "/fast").c_str(),
                                     [c](benchmark::State& s) { RenderFast(s, c); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("5_preview_sketch/plain", Sketch)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
