#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <stdexcept>

#include "core/ColumnPool.h"
#include "core/ViewWindow.h"

namespace kestrane {

// One picture at a size of its own: the window's mapping with the poster's width and height
// as the divisors (a Julia poster is square), the window's escape test and colours.
struct PosterJob {
    bool julia = false;
    int width = 0;
    int height = 0;
    ViewWindow window;
    double cre = 0, cim = 0;  // C of a Julia picture, as the iteration uses it
    int colorCount = 32;
    int order = 0;            // 0..3
};

// Thrown by Run when the stop flag was raised.
class PosterStopped : public std::runtime_error {
public:
    PosterStopped() : std::runtime_error("stopped") {}
};

// Computes a poster in bands of rows and hands each band, coloured as packed RGB rows, to
// the writer as soon as it is done, so memory holds two bands whatever the picture's size.
// The rows of a band are shared out over the pool's threads, which also colour them; the
// writer runs on a thread of its own, on one band while the pool computes the next.
class PosterRenderer {
public:
    // Called with consecutive rows from the top down, never two calls at once.
    using RowWriter = std::function<void(const unsigned char* rgb, int rows, std::ptrdiff_t stride)>;
    // Called on the calling thread with the number of rows computed so far.
    using Progress = std::function<void(int rowsDone)>;

    explicit PosterRenderer(ColumnPool& pool) : pool_(pool) {}

    // Renders `job` into `write`. A raised `stop` ends the run between two rows (of the
    // pool or of the writer) with PosterStopped; an exception from the writer or the progress
    // ends it too and is passed on, after every thread has let go of the bands.
    void Run(const PosterJob& job, const RowWriter& write, const Progress& progress,
             const std::atomic<bool>& stop);

    // The rows of one band for a picture `width` pixels wide: about 8 MB of pixels, and
    // never fewer than a few rows for each thread.
    static int BandRows(int width, int height, int threads);

private:
    ColumnPool& pool_;
};

}  // namespace kestrane
