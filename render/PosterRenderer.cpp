#include "render/PosterRenderer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <future>
#include <vector>

#include "core/Palette.h"
#include "core/Render.h"

namespace kestrane {

namespace {

using Rgb = std::array<unsigned char, 3>;

// Black for the points that never escape, the palette for every count an escaped point has.
std::vector<Rgb> Colours(int colorCount, int order)
{
    std::vector<Rgb> colours(static_cast<std::size_t>(std::max(1, colorCount)), Rgb{0, 0, 0});
    for (int n = 1; n < colorCount; ++n) {
        const Color c = PaletteColor(n, colorCount, order);
        colours[static_cast<std::size_t>(n)] = {static_cast<unsigned char>(RedOf(c)),
                                                static_cast<unsigned char>(GreenOf(c)),
                                                static_cast<unsigned char>(BlueOf(c))};
    }
    return colours;
}

// The writer is fed in pieces of this many rows, so that a stop is seen soon.
constexpr int kWriteRows = 8;

}  // namespace

int PosterRenderer::BandRows(int width, int height, int threads)
{
    constexpr std::size_t kBandBytes = 8u << 20;
    const std::size_t rowBytes = static_cast<std::size_t>(std::max(1, width)) * 3;
    const int rows = static_cast<int>(std::clamp<std::size_t>(kBandBytes / rowBytes, 4, 1024));
    return std::clamp(std::max(rows, 4 * threads), 1, std::max(1, height));
}

void PosterRenderer::Run(const PosterJob& job, const RowWriter& write, const Progress& progress,
                         const std::atomic<bool>& stop)
{
    const int W = job.width;
    const int H = job.height;
    const int bandRows = BandRows(W, H, pool_.Threads());
    const std::size_t stride = static_cast<std::size_t>(W) * 3;
    const std::vector<Rgb> colours = Colours(job.colorCount, job.order);
    std::array<std::vector<unsigned char>, 2> bands;
    for (auto& b : bands)
        b.resize(stride * static_cast<std::size_t>(bandRows));

    // The band being written, if any. Whatever ends the run waits for it first: it reads a band.
    std::future<void> writing;
    const auto finishWriting = [&writing] {
        if (writing.valid())
            writing.get();
    };

    try {
        int rowsDone = 0;
        for (int y0 = 0, band = 0; y0 < H; y0 += bandRows, band ^= 1) {
            const int rows = std::min(bandRows, H - y0);
            unsigned char* const pixels = bands[static_cast<std::size_t>(band)].data();
            pool_.Run(
                rows,
                [&](int i) {
                    if (stop.load(std::memory_order_relaxed))
                        return;
                    // One row's counts, kept by each thread from row to row.
                    thread_local std::vector<int> counts;
                    counts.resize(static_cast<std::size_t>(W));
                    const int y = y0 + i;
                    if (job.julia)
                        JuliaRow(job.window, H, y, 0, W, job.cre, job.cim, job.colorCount, counts.data());
                    else
                        MandelRow(job.window, W, H, y, 0, W, job.colorCount, counts.data());
                    unsigned char* out = pixels + static_cast<std::size_t>(i) * stride;
                    for (int x = 0; x < W; ++x, out += 3) {
                        const Rgb& c = colours[static_cast<std::size_t>(counts[static_cast<std::size_t>(x)])];
                        out[0] = c[0];
                        out[1] = c[1];
                        out[2] = c[2];
                    }
                },
                [&](int) {
                    if (stop.load(std::memory_order_relaxed))
                        throw PosterStopped();
                    progress(++rowsDone);
                });
            finishWriting();
            writing = std::async(std::launch::async, [&write, &stop, pixels, rows, stride] {
                for (int r = 0; r < rows; r += kWriteRows) {
                    if (stop.load(std::memory_order_relaxed))
                        throw PosterStopped();
                    write(pixels + static_cast<std::size_t>(r) * stride, std::min(kWriteRows, rows - r),
                          static_cast<std::ptrdiff_t>(stride));
                }
            });
        }
        finishWriting();
    } catch (...) {
        // The writer may still hold a band; its own failure, if any, gives way to this one.
        try {
            finishWriting();
        } catch (...) {
        }
        throw;
    }
    if (stop.load(std::memory_order_relaxed))
        throw PosterStopped();
}

}  // namespace kestrane
