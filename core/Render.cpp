#include "Render.h"

#include "Escape.h"
#include "FastEscape.h"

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

using EscapeFunction = int (*)(Extended, Extended, Extended, Extended, int);

template <EscapeFunction Escape>
void Mandel(const ViewWindow& w, int W, int H, int x, int limit, int* counts, ComplexPoint* points)
{
    // The constant is the pixel's point rounded to double: the grid holds exactly what
    // the orbit used.
    const double cre = static_cast<double>(MapAxis(w.ReMin, w.ReMax, x, W));
    for (int y = 0; y <= H; ++y) {
        const double cim = static_cast<double>(MapAxis(w.ImMin, w.ImMax, y, H));
        counts[y] = Escape(0, 0, cre, cim, limit);
        points[y] = ComplexPoint{cre, cim};
    }
}

template <EscapeFunction Escape>
void Julia(const ViewWindow& w, int H, int x, double cre, double cim, int limit, int* counts)
{
    // The starting point stays in extended precision; only C is a double.
    const Extended zre = MapAxis(w.ReMin, w.ReMax, x, H);
    for (int y = 0; y <= H; ++y)
        counts[y] = Escape(zre, MapAxis(w.ImMin, w.ImMax, y, H), cre, cim, limit);
}

}  // namespace

void MandelColumn(const ViewWindow& w, int W, int H, int x, int limit, int* counts,
                  ComplexPoint* points)
{
    Mandel<EscapeCountFast>(w, W, H, x, limit, counts, points);
}

void JuliaColumn(const ViewWindow& w, int H, int x, double cre, double cim, int limit,
                 int* counts)
{
    Julia<EscapeCountFast>(w, H, x, cre, cim, limit, counts);
}

void MandelColumnReference(const ViewWindow& w, int W, int H, int x, int limit, int* counts,
                           ComplexPoint* points)
{
    Mandel<EscapeCount>(w, W, H, x, limit, counts, points);
}

void JuliaColumnReference(const ViewWindow& w, int H, int x, double cre, double cim, int limit,
                          int* counts)
{
    Julia<EscapeCount>(w, H, x, cre, cim, limit, counts);
}

}  // namespace kestrane
