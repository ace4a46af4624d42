#include "core/Preview.h"

#include <cmath>
#include <vector>

#include "core/ColumnPool.h"
#include "core/EscapeLanes.h"
#include "core/NumberText.h"
#include "core/ViewWindow.h"

namespace kestrane {

namespace {

// The sketch's bound on |z|^2 (|z| >= 10); reaching it exactly counts as escaped.
constexpr int kPreviewBoundValue = 100;
constexpr float kPreviewBound = kPreviewBoundValue;

Extended RoundToThousandths(double v)
{
    // The product is exact enough in extended precision; the rounded integer is exact.
    return std::nearbyint(static_cast<Extended>(v) * 1000) / 1000;
}

}  // namespace

int PreviewCount(Extended zre, Extended zim, double pre, double pim)
{
    for (int k = 0; k < kPreviewNoEscape - 1; ++k) {
        if (zre * zre + zim * zim >= kPreviewBoundValue)
            return k + 1;
        const Extended re = (zre * zre - zim * zim) + pre;
        zim = (zre * 2) * zim + pim;
        zre = re;
    }
    return kPreviewNoEscape;
}

namespace {

// Colours column x of the sketch from the counts of its rows 0 .. H - 1.
void PaintSketchColumn(const int* counts, int H, int x, Color* pixels, std::ptrdiff_t stride)
{
    for (int y = 0; y < H; ++y) {
        const int n = counts[y];
        const bool contour = y >= 2 && n != counts[y - 1];
        pixels[y * stride + x] = (n == kPreviewNoEscape || contour) ? kBlack : kSilver;
    }
}

// Draws the sketch from columnCounts(x, counts), which writes the counts of rows 0 .. H - 1
// of column x. With a pool the columns are counted on all its threads and painted here, on
// the calling thread, as they come in.
template <class ColumnCounts>
void DrawSketch(int H, Color* pixels, std::ptrdiff_t stride, ColumnPool* pool,
                ColumnCounts columnCounts)
{
    if (H <= 0)
        return;
    // Column H and row H lie outside the box; nothing visible depends on them.
    std::vector<int> counts(static_cast<std::size_t>(H) * H);
    const auto column = [&](int x) { return &counts[static_cast<std::size_t>(x) * H]; };
    const auto compute = [&](int x) { columnCounts(x, column(x)); };
    const auto paint = [&](int x) { PaintSketchColumn(column(x), H, x, pixels, stride); };
    if (pool != nullptr) {
        pool->Run(H, compute, paint);
        return;
    }
    for (int x = 0; x < H; ++x) {
        compute(x);
        paint(x);
    }
}

}  // namespace

// The count of PreviewCount is the escape count of the picture loops with the bound 100 and
// the limit 25: the loops test |z|^2 of z(n - 1) at their n-th step, report n for the first
// of z0 .. z23 that reaches the bound, and stop at the 25th step with "did not escape".
// So the sketch's orbits run two at a time, as the pictures' do, and 0 reads as 25.
void PreviewSketch(int H, ComplexPoint p, Color* pixels, std::ptrdiff_t stride, ColumnPool* pool)
{
    DrawSketch(H, pixels, stride, pool, [H, p](int x, int* counts) {
        const Extended zre = MapAxis(kSketchWindow.ReMin, kSketchWindow.ReMax, x, H);
        EscapeRowsInPairs(
            H, kPreviewNoEscape, counts,
            [&](int y, OrbitStart& s) {
                s.zre = zre;
                s.zim = MapAxis(kSketchWindow.ImMin, kSketchWindow.ImMax, y, H);
                s.cre = p.Re;
                s.cim = p.Im;
            },
            kPreviewBound);
        for (int y = 0; y < H; ++y)
            counts[y] = counts[y] == 0 ? kPreviewNoEscape : counts[y];
    });
}

void PreviewSketchReference(int H, ComplexPoint p, Color* pixels, std::ptrdiff_t stride,
                            ColumnPool* pool)
{
    DrawSketch(H, pixels, stride, pool, [H, p](int x, int* counts) {
        const Extended zre = MapAxis(kSketchWindow.ReMin, kSketchWindow.ReMax, x, H);
        for (int y = 0; y < H; ++y)
            counts[y] = PreviewCount(zre, MapAxis(kSketchWindow.ImMin, kSketchWindow.ImMax, y, H), p.Re, p.Im);
    });
}

std::string ReadoutText(ComplexPoint p, const std::string& separator)
{
    const std::string re = FormatGeneral(RoundToThousandths(p.Re), separator);
    const std::string im = FormatGeneral(std::fabs(RoundToThousandths(p.Im)), separator);
    // The sign is taken from the stored value before rounding; zero reads as "-i".
    return "C=" + re + (p.Im >= 0 ? "-i" : "+i") + im;
}

}  // namespace kestrane
