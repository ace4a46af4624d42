// Speed of the fast renderer against the plain escape loop, measured side by side.
//
// Every case is rendered four ways: the plain loop and the fast loop, each on one thread
// (column after column on the calling thread) and on all threads (the columns shared out by a
// ColumnPool, as the window runs them). The four runs of a case take turns, round after round
// (at least 7 rounds, more for quick cases, up to about a second for each way), and the order
// within a round rotates, so load from elsewhere on the machine falls on all of
// them alike instead of on whichever happened to run while it lasted. Each way keeps its
// minimum and its median over the rounds; the speed-ups divide the plain loop's time by the
// fast loop's, minimum by minimum (the median ratio follows in brackets).
//
// Before timing, every fast result is checked against the plain one: a benchmark of a wrong
// picture is worthless.
//
// With --cpu the one-thread ways are timed by the CPU time of the calling thread, which a
// busy machine disturbs less than wall time, and the all-thread ways are left out.
//
//   kestrane_bench [--rounds N (the least number)] [--filter TEXT] [--threads N] [--cpu]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/ColumnPool.h"
#include "core/Preview.h"
#include "core/Render.h"
#include "core/ViewWindow.h"

namespace kestrane {
namespace {

// Picture sizes on a 1280 x 1024 screen: the page is 1280 wide and about 1000 high (the
// screen less the tab row), so each picture box is round(1280 / 2) - 6 = 634 and the picture
// inside it 632 x 632; the sketch box left below them is 1000 - 634 - 6 - 19 = 341 high and
// its paint box 339 x 339.
constexpr int kPicture = 632;
constexpr int kSketch = 339;

enum class Kind { Mandelbrot, Julia, Sketch };

struct Case {
    std::string name;
    Kind kind;
    ViewWindow window;
    int limit;
    double cre = 0, cim = 0;  // Julia constant or sketch point, stored imaginary part
    int width = kPicture;     // Mandelbrot pictures only; Julia pictures are square
    int height = kPicture;
};

ViewWindow Zoomed(ViewWindow w, std::initializer_list<int> cells, const ViewWindow& defaults)
{
    for (const int cell : cells)
        ApplyZoomCell(w, static_cast<std::uint8_t>(cell), defaults);
    return w;
}

std::vector<Case> Cases()
{
    const ViewWindow m = kMandelDefaultWindow;
    const ViewWindow j = kJuliaDefaultWindow;
    // The period-2 bulb fills most of this window: black points that settle slowly, with
    // a thin edge of long escapes between the bulbs.
    const ViewWindow bulb{-1.3, -0.6, -0.35, 0.35};
    // The same view at twice the side, as on a screen of twice the pixel density.
    const int twice = 2 * kPicture;
    return {
        {"Mandelbrot default, 32", Kind::Mandelbrot, m, 32},
        {"Mandelbrot default, 64", Kind::Mandelbrot, m, 64},
        {"Mandelbrot default, 128", Kind::Mandelbrot, m, 128},
        {"Mandelbrot default, 512", Kind::Mandelbrot, m, 512},
        {"Mandelbrot default, 1024", Kind::Mandelbrot, m, 1024},
        {"Mandelbrot default 401 x 257, 128", Kind::Mandelbrot, m, 128, 0, 0, 401, 257},
        {"Mandelbrot default 2x, 32", Kind::Mandelbrot, m, 32, 0, 0, twice, twice},
        {"Mandelbrot default 2x, 1024", Kind::Mandelbrot, m, 1024, 0, 0, twice, twice},
        {"Mandelbrot period-2 bulb, 128", Kind::Mandelbrot, bulb, 128},
        {"Mandelbrot period-2 bulb, 1024", Kind::Mandelbrot, bulb, 1024},
        {"Mandelbrot centre ninth twice, 1024", Kind::Mandelbrot, Zoomed(m, {5, 5}, m), 1024},
        // Seven steps into the seahorse valley: 4% black, 95% escape after 100 to 1023 steps.
        {"Mandelbrot seahorse valley, 128", Kind::Mandelbrot, Zoomed(m, {5, 5, 2, 5, 8, 6, 1}, m),
         128},
        {"Mandelbrot seahorse valley, 1024", Kind::Mandelbrot, Zoomed(m, {5, 5, 2, 5, 8, 6, 1}, m),
         1024},
        {"Julia C=-0.75+0.1i, 32", Kind::Julia, j, 32, -0.75, 0.1},
        {"Julia C=-0.75+0.1i, 128", Kind::Julia, j, 128, -0.75, 0.1},
        {"Julia C=-0.75+0.1i, 1024", Kind::Julia, j, 1024, -0.75, 0.1},
        // Inside the set: a cycle of 3, black wherever the orbit stays bounded.
        {"Julia C=-0.1226+0.7449i, 128", Kind::Julia, j, 128, -0.1226, 0.7449},
        {"Julia C=-0.1226+0.7449i, 1024", Kind::Julia, j, 1024, -0.1226, 0.7449},
        // The sketch under the cursor, redrawn at every mouse move: the start picture's point 0
        // (a third of the box does not escape) and a point outside the set.
        {"sketch at C=0", Kind::Sketch, {}, kPreviewNoEscape, 0, 0},
        {"sketch at C=-0.75+0.1i", Kind::Sketch, {}, kPreviewNoEscape, -0.75, 0.1},
    };
}

// One case's results, filled by every way of computing it.
struct Output {
    explicit Output(const Case& c)
        : width(c.kind == Kind::Sketch ? kSketch : c.kind == Kind::Julia ? c.height : c.width),
          height(c.kind == Kind::Sketch ? kSketch : c.height),
          rows(height + 1),
          counts(static_cast<std::size_t>(width + 1) * rows),
          points(c.kind == Kind::Mandelbrot ? counts.size() : 0),
          pixels(c.kind == Kind::Sketch ? static_cast<std::size_t>(height) * height : 0)
    {
    }
    bool operator==(const Output& o) const
    {
        return counts == o.counts && pixels == o.pixels
               && std::memcmp(points.data(), o.points.data(), points.size() * sizeof(ComplexPoint))
                      == 0;
    }
    int width;  // the picture's; it computes columns 0 .. width
    int height;
    int rows;
    std::vector<int> counts;
    std::vector<ComplexPoint> points;
    std::vector<Color> pixels;
};

void Column(const Case& c, Output& out, int x, bool plain)
{
    int* counts = &out.counts[static_cast<std::size_t>(x) * out.rows];
    if (c.kind == Kind::Mandelbrot) {
        ComplexPoint* points = &out.points[static_cast<std::size_t>(x) * out.rows];
        if (plain)
            MandelColumnReference(c.window, out.width, out.height, x, c.limit, counts, points);
        else
            MandelColumn(c.window, out.width, out.height, x, c.limit, counts, points);
    } else if (plain) {
        JuliaColumnReference(c.window, out.height, x, c.cre, c.cim, c.limit, counts);
    } else {
        JuliaColumn(c.window, out.height, x, c.cre, c.cim, c.limit, counts);
    }
}

// One way of computing a case, with its times.
struct Way {
    std::string name;
    std::function<void(Output&)> run;
    std::vector<double> seconds;
};

std::vector<Way> Ways(const Case& c, ColumnPool& pool)
{
    if (c.kind == Kind::Sketch) {
        const ComplexPoint p{c.cre, c.cim};
        const auto sketch = [p](bool plain, ColumnPool* pool) {
            return [p, plain, pool](Output& o) {
                if (plain)
                    PreviewSketchReference(o.height, p, o.pixels.data(), o.height, pool);
                else
                    PreviewSketch(o.height, p, o.pixels.data(), o.height, pool);
            };
        };
        return {
            {"plain, one thread", sketch(true, nullptr), {}},
            {"fast, one thread", sketch(false, nullptr), {}},
            {"plain, all threads", sketch(true, &pool), {}},
            {"fast, all threads", sketch(false, &pool), {}},
        };
    }
    const auto oneThread = [&c](bool plain) {
        return [&c, plain](Output& o) {
            for (int x = 0; x <= o.width; ++x)
                Column(c, o, x, plain);
        };
    };
    const auto allThreads = [&c, &pool](bool plain) {
        return [&c, &pool, plain](Output& o) {
            pool.Run(o.width + 1, [&](int x) { Column(c, o, x, plain); }, [](int) {});
        };
    };
    return {
        {"plain, one thread", oneThread(true), {}},
        {"fast, one thread", oneThread(false), {}},
        {"plain, all threads", allThreads(true), {}},
        {"fast, all threads", allThreads(false), {}},
    };
}

double Minimum(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen))
        return "unknown";
    return one + " " + five + " " + fifteen;
}

// The processor's name as the kernel reports it, which says whose x87 unit ran the loops.
std::string ProcessorName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                return line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    }
    return "unknown";
}

std::string Milliseconds(const Way* w)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", Minimum(w->seconds) * 1e3);
    return text;
}

// plain / fast, minimum by minimum, then median by median.
std::string SpeedUp(const Way* plain, const Way* fast)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2fx (%.2fx)", Minimum(plain->seconds) / Minimum(fast->seconds),
                  Median(plain->seconds) / Median(fast->seconds));
    return text;
}

using Clock = std::chrono::steady_clock;

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv)
{
    using namespace kestrane;
    int rounds = 7;
    int threads = 0;
    std::string filter;
    bool cpu = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--filter" && i + 1 < argc) {
            filter = argv[++i];
        } else if (arg == "--cpu") {
            cpu = true;
        } else if (arg == "--threads" && i + 1 < argc) {
            threads = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--filter TEXT] [--threads N] [--cpu]\n", argv[0]);
            return 2;
        }
    }
    std::unique_ptr<ColumnPool> pool =
        threads > 0 ? std::make_unique<ColumnPool>(threads) : std::make_unique<ColumnPool>();

    std::printf("Processor: %s\n", ProcessorName().c_str());
    std::printf("Pictures %d x %d unless named, sketch %d x %d; at least %d rounds, the ways of each "
                "case taking turns; all threads = %d.\nLoad average (1, 5, 15 min) before: %s\n\n",
                kPicture, kPicture, kSketch, kSketch, rounds, pool->Threads(),
                LoadAverage().c_str());
    if (cpu)
        std::printf("CPU time of the calling thread; one thread only.\n");
    std::printf("Minimum times in ms; speed-ups = plain / fast, of the minima (of the medians).\n\n");
    std::printf("| case | plain 1T | fast 1T | speed-up 1T | plain %dT | fast %dT | speed-up %dT | "
                "fast %dT / plain 1T | rounds |\n",
                pool->Threads(), pool->Threads(), pool->Threads(), pool->Threads());
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::fflush(stdout);

    bool wrong = false;
    for (const Case& c : Cases()) {
        if (!filter.empty() && c.name.find(filter) == std::string::npos)
            continue;
        std::vector<Way> ways = Ways(c, *pool);
        if (cpu)
            ways.resize(2);
        std::vector<Output> outputs;
        for (Way& w : ways) {
            outputs.emplace_back(c);
            w.run(outputs.back());
        }
        for (std::size_t i = 1; i < ways.size(); ++i) {
            if (!(outputs[i] == outputs[0])) {
                std::fprintf(stderr, "%s: %s differs from %s\n", c.name.c_str(), ways[i].name.c_str(),
                             ways[0].name.c_str());
                wrong = true;
            }
        }
        // Quick cases get more rounds: about a second for each way, at most 200 rounds.
        const auto first = Clock::now();
        ways[0].run(outputs[0]);
        const double once = std::chrono::duration<double>(Clock::now() - first).count();
        const int caseRounds =
            std::max(rounds, std::min(200, static_cast<int>(1.0 / std::max(once, 1e-4))));
        for (int r = 0; r < caseRounds; ++r) {
            for (std::size_t k = 0; k < ways.size(); ++k) {
                Way& w = ways[(k + static_cast<std::size_t>(r)) % ways.size()];
                Output& out = outputs[(k + static_cast<std::size_t>(r)) % ways.size()];
                if (cpu) {
                    const double start = ThreadSeconds();
                    w.run(out);
                    w.seconds.push_back(ThreadSeconds() - start);
                } else {
                    const auto start = Clock::now();
                    w.run(out);
                    w.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
                }
            }
        }
        if (ways.size() == 2) {
            std::printf("| %s | %s | %s | %s | | | | | %d |\n", c.name.c_str(),
                        Milliseconds(&ways[0]).c_str(), Milliseconds(&ways[1]).c_str(),
                        SpeedUp(&ways[0], &ways[1]).c_str(), caseRounds);
        } else {
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %d |\n", c.name.c_str(),
                        Milliseconds(&ways[0]).c_str(), Milliseconds(&ways[1]).c_str(),
                        SpeedUp(&ways[0], &ways[1]).c_str(), Milliseconds(&ways[2]).c_str(),
                        Milliseconds(&ways[3]).c_str(), SpeedUp(&ways[2], &ways[3]).c_str(),
                        SpeedUp(&ways[0], &ways[3]).c_str(), caseRounds);
        }
        std::fflush(stdout);
    }
    std::printf("\nLoad average (1, 5, 15 min) after: %s\n", LoadAverage().c_str());
    return wrong ? 1 : 0;
}
