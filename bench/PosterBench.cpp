// Speed of kestrane-render's way of drawing a poster against the renderers alone.
//
// A poster of the default Mandelbrot view and one of a boundary view (seven steps into the
// seahorse valley, where nearly every point escapes late) are drawn, each several ways that
// take turns, round after round, the order rotating, so that load from elsewhere falls on all
// of them alike:
//   poster to PNG, poster to JPEG: the bands, colours and encoder as kestrane-render runs them,
//       the file's bytes thrown away (the disk is not what is measured);
//   poster, no encoder: the bands and colours alone;
//   renderers in memory: the window's column renderers on all threads over the same picture,
//       each column's counts and points kept only until the next (the whole picture would
//       not fit in memory at this size);
//   plain loop, one thread: the plain escape loop on every 64th row, as a rate.
// Rates are megapixels per second of the W x H picture, the best round of each way.
//
// --view TEXT draws only the views whose name holds TEXT ("default", "seahorse").
//
//   kestrane_poster_bench [--size N] [--rounds N] [--colours N] [--view TEXT]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ColumnPool.h"
#include "core/Escape.h"
#include "core/Render.h"
#include "core/ViewWindow.h"
#include "files/JpegRowWriter.h"
#include "files/PngRowWriter.h"
#include "render/PosterRenderer.h"

namespace kestrane {
namespace {

using Clock = std::chrono::steady_clock;

ViewWindow Zoomed(ViewWindow w, std::initializer_list<int> cells)
{
    for (const int cell : cells)
        ApplyZoomCell(w, static_cast<std::uint8_t>(cell), kMandelDefaultWindow);
    return w;
}

std::string FirstLine(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (key.empty() || line.rfind(key, 0) == 0)
            return key.empty() ? line : line.substr(line.find_first_not_of(" \t", line.find(':') + 1));
    return "unknown";
}

struct Way {
    std::string name;
    std::function<double()> run;  // the megapixels it computed
    double best = 0;               // megapixels per second
};

void Discard(const unsigned char*, std::size_t) {}

}  // namespace
}  // namespace kestrane

int main(int argc, char** argv)
{
    using namespace kestrane;
    int size = 16384;
    int rounds = 2;
    int colours = 1024;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--size")
            size = std::max(16, std::atoi(argv[i + 1]));
        else if (arg == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (arg == "--colours")
            colours = std::atoi(argv[i + 1]);
        else if (arg == "--view")
            only = argv[i + 1];
    }
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s [--size N] [--rounds N] [--colours N] [--view TEXT]\n", argv[0]);
        return 2;
    }

    ColumnPool pool;
    std::printf("Processor: %s; threads: %d\n", FirstLine("/proc/cpuinfo", "model name").c_str(),
                pool.Threads());
    std::printf("Posters %d x %d at %d colours; %d rounds, the ways taking turns.\n", size, size,
                colours, rounds);
    std::printf("Load average (1, 5, 15 min) before: %s\n\n", FirstLine("/proc/loadavg", "").c_str());
    std::printf("| view | way | Mpx/s (best) | / renderers in memory |\n|---|---|---:|---:|\n");
    std::fflush(stdout);

    const std::atomic<bool> never{false};
    const struct {
        const char* name;
        ViewWindow window;
    } views[] = {{"default", kMandelDefaultWindow},
                 {"seahorse valley", Zoomed(kMandelDefaultWindow, {5, 5, 2, 5, 8, 6, 1})}};
    for (const auto& view : views) {
        if (std::string(view.name).find(only) == std::string::npos)
            continue;
        PosterJob job;
        job.width = job.height = size;
        job.window = view.window;
        job.colorCount = colours;
        const double megapixels = static_cast<double>(size) * size / 1e6;
        const auto poster = [&](int format) {
            return [&, format]() {
                std::unique_ptr<PngRowWriter> png;
                std::unique_ptr<JpegRowWriter> jpeg;
                if (format == 1)
                    png = std::make_unique<PngRowWriter>(size, size, Discard);
                if (format == 2)
                    jpeg = std::make_unique<JpegRowWriter>(size, size, Discard);
                PosterRenderer(pool).Run(
                    job,
                    [&](const unsigned char* rgb, int rows, std::ptrdiff_t stride) {
                        if (png)
                            png->WriteRows(rgb, rows, stride);
                        if (jpeg)
                            jpeg->WriteRows(rgb, rows, stride);
                    },
                    [](int) {}, never);
                if (png)
                    png->Finish();
                if (jpeg)
                    jpeg->Finish();
                return megapixels;
            };
        };
        std::vector<Way> ways = {
            {"poster to PNG", poster(1)},
            {"poster to JPEG", poster(2)},
            {"poster, no encoder", poster(0)},
            {"renderers in memory",
             [&]() {
                 pool.Run(
                     size + 1,
                     [&](int x) {
                         thread_local std::vector<int> counts;
                         thread_local std::vector<ComplexPoint> points;
                         counts.resize(static_cast<std::size_t>(size) + 1);
                         points.resize(static_cast<std::size_t>(size) + 1);
                         MandelColumn(job.window, size, size, x, colours, counts.data(), points.data());
                     },
                     [](int) {});
                 return megapixels;
             }},
            {"plain loop, one thread",
             [&]() {
                 std::vector<int> counts(static_cast<std::size_t>(size));
                 long pixels = 0;
                 for (int y = 0; y < size; y += 64) {
                     const double cim = static_cast<double>(MapAxis(job.window.ImMin, job.window.ImMax, y, size));
                     for (int x = 0; x < size; ++x) {
                         const double cre =
                             static_cast<double>(MapAxis(job.window.ReMin, job.window.ReMax, x, size));
                         counts[static_cast<std::size_t>(x)] = EscapeCount(0, 0, cre, cim, colours);
                     }
                     pixels += size;
                 }
                 return static_cast<double>(pixels) / 1e6;
             }},
        };
        for (int r = 0; r < rounds; ++r)
            for (std::size_t k = 0; k < ways.size(); ++k) {
                Way& w = ways[(k + static_cast<std::size_t>(r)) % ways.size()];
                const auto start = Clock::now();
                const double done = w.run();
                const double rate = done / std::chrono::duration<double>(Clock::now() - start).count();
                w.best = std::max(w.best, rate);
            }
        const double renderers = ways[3].best;
        for (const Way& w : ways)
            std::printf("| %s | %s | %.2f | %.3f |\n", view.name, w.name.c_str(), w.best, w.best / renderers);
        std::fflush(stdout);
    }
    std::printf("\nLoad average (1, 5, 15 min) after: %s\n", FirstLine("/proc/loadavg", "").c_str());
    return 0;
}
