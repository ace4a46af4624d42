#include "core/Render.h"

#include <cstring>

#include "core/Escape.h"
#include "core/EscapeLanes.h"

namespace kestrane {

void PointGrid::Allocate(int columns, int rows)
{
    points_.assign(static_cast<std::size_t>(columns) * rows, ComplexPoint{});
    columns_ = columns;
    rows_ = rows;
}

void PointGrid::Release()
{
    points_.clear();
    points_.shrink_to_fit();
    columns_ = rows_ = 0;
}

namespace {

// The plain loop, one point after another.
template <class Start>
void EscapeEach(int rows, int limit, int* counts, Start start)
{
    for (int y = 0; y < rows; ++y) {
        OrbitStart l;
        start(y, l);
        counts[y] = EscapeCount(l.zre, l.zim, l.cre, l.cim, limit);
    }
}

// The constant is the pixel's point rounded to double: the grid holds exactly what the
// orbit used.
void MandelPoints(const ViewWindow& w, int W, int H, int x, ComplexPoint* points)
{
    const double cre = static_cast<double>(MapAxis(w.ReMin, w.ReMax, x, W));
    for (int y = 0; y <= H; ++y)
        points[y] = ComplexPoint{cre, static_cast<double>(MapAxis(w.ImMin, w.ImMax, y, H))};
}

// Mandelbrot orbits start at 0 with the stored point as constant; Julia orbits start at the
// pixel's point, kept in extended precision, with C as constant.
auto MandelStart(const ComplexPoint* points)
{
    return [points](int y, OrbitStart& l) {
        // All bits zero is +0 in the extended format; written as bytes, the zeros are not
        // stored and reloaded as 80-bit values one after the other.
        std::memset(&l.zre, 0, sizeof l.zre);
        std::memset(&l.zim, 0, sizeof l.zim);
        l.cre = points[y].Re;
        l.cim = points[y].Im;
    };
}

auto JuliaStart(const ViewWindow& w, int H, int x, double cre, double cim)
{
    return [&w, H, cre, cim, zre = MapAxis(w.ReMin, w.ReMax, x, H)](int y, OrbitStart& l) {
        l.zre = zre;
        l.zim = MapAxis(w.ImMin, w.ImMax, y, H);
        l.cre = cre;
        l.cim = cim;
    };
}

}  // namespace

void MandelColumn(const ViewWindow& w, int W, int H, int x, int limit, int* counts,
                  ComplexPoint* points)
{
    MandelPoints(w, W, H, x, points);
    EscapeRowsInPairs(H + 1, limit, counts, MandelStart(points));
}

void JuliaColumn(const ViewWindow& w, int H, int x, double cre, double cim, int limit,
                 int* counts)
{
    EscapeRowsInPairs(H + 1, limit, counts, JuliaStart(w, H, x, cre, cim));
}

void MandelRow(const ViewWindow& w, int W, int H, int y, int x0, int count, int limit,
               int* counts)
{
    // The point of pixel (x, y) is the one MandelColumn stores, rounded to double the same way.
    const double cim = static_cast<double>(MapAxis(w.ImMin, w.ImMax, y, H));
    EscapeRowsInPairs(count, limit, counts, [&w, W, x0, cim](int i, OrbitStart& l) {
        std::memset(&l.zre, 0, sizeof l.zre);
        std::memset(&l.zim, 0, sizeof l.zim);
        l.cre = static_cast<double>(MapAxis(w.ReMin, w.ReMax, x0 + i, W));
        l.cim = cim;
    });
}

void JuliaRow(const ViewWindow& w, int H, int y, int x0, int count, double cre, double cim,
              int limit, int* counts)
{
    const Extended zim = MapAxis(w.ImMin, w.ImMax, y, H);
    EscapeRowsInPairs(count, limit, counts, [&w, H, x0, zim, cre, cim](int i, OrbitStart& l) {
        l.zre = MapAxis(w.ReMin, w.ReMax, x0 + i, H);
        l.zim = zim;
        l.cre = cre;
        l.cim = cim;
    });
}

void MandelColumnReference(const ViewWindow& w, int W, int H, int x, int limit, int* counts,
                           ComplexPoint* points)
{
    MandelPoints(w, W, H, x, points);
    EscapeEach(H + 1, limit, counts, MandelStart(points));
}

void JuliaColumnReference(const ViewWindow& w, int H, int x, double cre, double cim, int limit,
                          int* counts)
{
    EscapeEach(H + 1, limit, counts, JuliaStart(w, H, x, cre, cim));
}

}  // namespace kestrane
