#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "core/ColumnPool.h"
#include "core/Escape.h"
#include "core/EscapeLanes.h"
#include "core/FastEscape.h"
#include "core/Palette.h"
#include "core/Preview.h"
#include "core/Render.h"
#include "core/ViewWindow.h"

// The fast renderer (two orbits stepped side by side, in pairs at the low colour counts and
// in lanes with the cycle shortcut at the high ones, columns on several threads) must give
// the pictures of the plain loop run column after column on one thread: the same count for
// every point, the same pixel in every colour order and the same grid doubles, bit for bit.
// The same holds for the sketch under the cursor.
//
// Every render also keeps its arithmetic finite: an orbit that has ended, or a lane with
// nothing left to compute, must not step on towards infinity and NaN, which some processors
// compute far more slowly than finite values. The x87 unit records that in its sticky
// exception flags, so the test clears them, renders, and reads them back on the same thread.

namespace kestrane {
namespace {

// Every colour count the program offers.
constexpr int kColorCounts[] = {32, 64, 128, 512, 1024};

ViewWindow Zoomed(ViewWindow w, std::initializer_list<int> cells, const ViewWindow& defaults)
{
    for (const int cell : cells)
        ApplyZoomCell(w, static_cast<std::uint8_t>(cell), defaults);
    return w;
}

ViewWindow ZoomedRepeatedly(ViewWindow w, int cell, int times, const ViewWindow& defaults)
{
    for (int i = 0; i < times; ++i)
        ApplyZoomCell(w, static_cast<std::uint8_t>(cell), defaults);
    return w;
}

// More threads than cores on a two-core machine, so that columns finish out of order.
ColumnPool& Pool()
{
    static ColumnPool pool(3);
    return pool;
}

// The x87 exception flags (status word bits 0 to 5) and those no render may raise.
enum : unsigned {
    kInvalid = 1,
    kDenormal = 2,
    kZeroDivide = 4,
    kOverflow = 8,
    kUnderflow = 16,
    kInexact = 32,
    kForbidden = kInvalid | kZeroDivide | kOverflow,
};

// The exception flags that fn raises on the calling thread.
unsigned X87FlagsRaisedBy(const std::function<void()>& fn)
{
#if defined(__x86_64__) && defined(__GNUC__)
    asm volatile("fnclex" ::: "memory");
    fn();
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=m"(status)::"memory");
    return status & 0x3fu;
#else
    fn();
    return 0;
#endif
}

// What the fast render raised, against what the plain loop raised for the same picture:
// nothing forbidden, and no slow operand (denormal, underflow) that the plain loop itself
// did not meet.
testing::AssertionResult SameOrFewerFlags(unsigned fast, unsigned plain)
{
    const unsigned extra = fast & ~plain & ~kInexact;
    if ((fast & kForbidden) == 0 && extra == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "x87 flags raised: fast " << fast << ", plain " << plain
                                       << " (1 invalid, 2 denormal, 4 zero divide, 8 overflow, "
                                          "16 underflow)";
}

// Runs column(x) for x = 0 .. columns - 1 on the pool and returns the exception flags the
// columns raised, each read on the thread that ran it.
unsigned PooledColumnFlags(int columns, const std::function<void(int)>& column)
{
    std::atomic<unsigned> flags{0};
    Pool().Run(
        columns,
        [&](int x) { flags |= X87FlagsRaisedBy([&] { column(x); }); },
        [](int) {});
    return flags;
}

struct Orbit {
    const char* name;
    Extended zre, zim;
    double cre, cim;
};

// Orbits that settle on a cycle early, late or never, and ones that escape, at every limit
// around the steps where the saved state is replaced.
TEST(FastEscape, SameCountsAsThePlainLoop)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Orbit orbits[] = {
        {"c = 0: z stays 0", 0, 0, 0, 0},
        {"c = -2: lands on the fixed point 2", 0, 0, -2, 0},
        {"c = -1: cycle of 2 from the start", 0, 0, -1, 0},
        {"c = i: enters a cycle of 2 after one step", 0, 0, 0, 1},
        {"c = 0.25: creeps towards 1/2", 0, 0, 0.25, 0},
        {"c = -0.75: creeps towards a cycle of 2", 0, 0, -0.75, 0},
        {"c = -0.1226 + 0.7449i: cycle of 3", 0, 0, -0.1226, 0.7449},
        {"c = -0.75 + 0.1i: escapes at 37", 0, 0, -0.75, 0.1},
        {"c = 0.2607: escapes at 32", 0, 0, 0.2607, 0},
        {"c = 1: escapes at 6", 0, 0, 1, 0},
        {"c = -2.25 - 1.5001i: escapes at 5", 0, 0, -2.25, -1.5001},
        {"C = 0 from 0.5: through the subnormals to 0", 0.5L, 0, 0, 0},
        {"C = 0 from -1: fixed point 1", -1, 0, 0, 0},
        {"C = 0 from 1.001: escapes at 14", 1.001L, 0, 0, 0},
        {"C = 0 from -0 - 0i: zeros of either sign", -0.0L, -0.0L, 0, -0.0},
        {"start already beyond the bound", 100, 0, 0, 0},
        {"huge C typed by hand", 0, 0, 1e308, -1e308},
        {"NaN constant never repeats", 0, 0, nan, 0},
    };
    std::vector<int> limits;
    for (int limit = 1; limit <= 70; ++limit)
        limits.push_back(limit);
    for (const int limit : {72, 73, 74, 82, 83, 84, 127, 128, 129, 255, 256, 257, 511, 512, 513,
                            1023, 1024, 1025})
        limits.push_back(limit);

    for (const Orbit& o : orbits) {
        for (const int limit : limits) {
            ASSERT_EQ(EscapeCountFast(o.zre, o.zim, o.cre, o.cim, limit),
                      EscapeCount(o.zre, o.zim, o.cre, o.cim, limit))
                << o.name << ", limit " << limit;
        }
    }

    // The same orbits as the rows of a column, stepped two at a time. Each rotation of the
    // table pairs every orbit with other neighbours and lets a different one finish last;
    // the table without its last row leaves an odd row over. The limits run through both
    // ways of stepping two orbits (in pairs up to kPairsUpToLimit, in lanes above it).
    ASSERT_TRUE(std::find(limits.begin(), limits.end(), kPairsUpToLimit) != limits.end());
    ASSERT_TRUE(std::find(limits.begin(), limits.end(), kPairsUpToLimit + 1) != limits.end());
    const int all = static_cast<int>(std::size(orbits));
    for (const int rows : {all, all - 1}) {
        for (const int limit : limits) {
            for (int rotation = 0; rotation < rows; ++rotation) {
                std::vector<int> counts(rows, -1);
                EscapeRowsInPairs(rows, limit, counts.data(), [&](int row, OrbitStart& l) {
                    const Orbit& o = orbits[(row + rotation) % rows];
                    l.zre = o.zre;
                    l.zim = o.zim;
                    l.cre = o.cre;
                    l.cim = o.cim;
                });
                for (int row = 0; row < rows; ++row) {
                    const Orbit& o = orbits[(row + rotation) % rows];
                    ASSERT_EQ(counts[row], EscapeCount(o.zre, o.zim, o.cre, o.cim, limit))
                        << o.name << " in row " << row << " of " << rows << ", limit " << limit;
                }
            }
        }
    }
}

struct Picture {
    std::vector<int> counts;            // [column][row], (columns) x (rows + 1)
    std::vector<ComplexPoint> points;   // Mandelbrot only
};

// Visible pixels, row by row, as the palette colours them.
std::vector<Color> Pixels(const Picture& p, int width, int height, int rows, int limit, int order)
{
    std::vector<Color> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int n = p.counts[static_cast<std::size_t>(x) * rows + y];
            pixels.push_back(n == 0 ? kBlack : PaletteColor(n, limit, order));
        }
    }
    return pixels;
}

// Reports the first point where two count buffers differ.
testing::AssertionResult SameCounts(const std::vector<int>& fast, const std::vector<int>& plain,
                                    int rows)
{
    if (fast.size() == plain.size()
        && std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(int)) == 0)
        return testing::AssertionSuccess();
    for (std::size_t i = 0; i < std::min(fast.size(), plain.size()); ++i) {
        if (fast[i] != plain[i]) {
            return testing::AssertionFailure() << "column " << i / rows << " row " << i % rows
                                               << ": fast " << fast[i] << ", plain " << plain[i];
        }
    }
    return testing::AssertionFailure() << "sizes " << fast.size() << " and " << plain.size();
}

void ExpectSamePixels(const Picture& fast, const Picture& plain, int width, int height, int rows,
                      int limit)
{
    for (int order = 0; order < 4; ++order) {
        EXPECT_TRUE(Pixels(fast, width, height, rows, limit, order)
                    == Pixels(plain, width, height, rows, limit, order))
            << "colour order " << order;
    }
}

struct MandelView {
    const char* name;
    ViewWindow window;
    int W, H;
};

TEST(FastRender, MandelbrotPicturesMatchThePlainLoop)
{
    const ViewWindow d = kMandelDefaultWindow;
    const MandelView views[] = {
        {"default", d, 96, 96},
        {"default, odd and not square", d, 45, 31},
        {"1-pixel picture", d, 1, 1},
        {"centre ninth twice", Zoomed(d, {5, 5}, d), 64, 64},
        {"seahorse valley", Zoomed(d, {5, 5, 2, 5, 8}, d), 64, 64},
        {"deep in the seahorse valley", Zoomed(d, {5, 5, 2, 5, 8, 6, 1}, d), 40, 40},
        {"elephant valley", Zoomed(d, {6, 5, 5, 6, 4}, d), 63, 63},
        {"small copy on the real axis", Zoomed(d, {4, 5, 5, 4, 6}, d), 64, 64},
        {"the neck at -0.75, 25 steps deep", ZoomedRepeatedly(d, 5, 25, d), 32, 32},
        {"zoomed until the window is one point", ZoomedRepeatedly(d, 5, 40, d), 5, 5},
    };
    for (const MandelView& v : views) {
        const int rows = v.H + 1;
        const std::size_t size = static_cast<std::size_t>(v.W + 1) * rows;
        for (const int limit : kColorCounts) {
            SCOPED_TRACE(testing::Message() << v.name << ", " << limit << " colours");
            Picture fast{std::vector<int>(size, -1), std::vector<ComplexPoint>(size, {-1, -1})};
            const unsigned fastFlags = PooledColumnFlags(v.W + 1, [&](int x) {
                MandelColumn(v.window, v.W, v.H, x, limit, &fast.counts[x * rows],
                             &fast.points[x * rows]);
            });
            Picture plain{std::vector<int>(size, -2), std::vector<ComplexPoint>(size, {-2, -2})};
            const unsigned plainFlags = X87FlagsRaisedBy([&] {
                for (int x = 0; x <= v.W; ++x) {
                    MandelColumnReference(v.window, v.W, v.H, x, limit, &plain.counts[x * rows],
                                          &plain.points[x * rows]);
                }
            });
            ASSERT_TRUE(SameCounts(fast.counts, plain.counts, rows));
            EXPECT_TRUE(SameOrFewerFlags(fastFlags, plainFlags));
            EXPECT_EQ(std::memcmp(fast.points.data(), plain.points.data(),
                                  size * sizeof(ComplexPoint)),
                      0);
            ExpectSamePixels(fast, plain, v.W, v.H, rows, limit);
        }
    }
}

struct JuliaView {
    const char* name;
    ViewWindow window;
    int H;
    double cre, cim;  // stored imaginary part
};

TEST(FastRender, JuliaPicturesMatchThePlainLoop)
{
    const ViewWindow d = kJuliaDefaultWindow;
    const JuliaView views[] = {
        {"C = 0, the start picture", d, 64, 0, 0},
        {"C = -0.75 + 0.1i, outside the set", d, 64, -0.75, 0.1},
        {"C = -1, inside, cycle of 2", d, 64, -1, 0},
        {"C = -0.1226 + 0.7449i, inside, cycle of 3", d, 64, -0.1226, 0.7449},
        {"C = -0.75, on the boundary", d, 48, -0.75, 0},
        {"C = 0.3, outside", d, 48, 0.3, 0},
        {"C = -0.75 + 0.1i, centre ninth", Zoomed(d, {5}, d), 48, -0.75, 0.1},
        {"C = -1, zoomed twice off centre", Zoomed(d, {9, 1}, d), 48, -1, 0},
        {"odd size", d, 37, -0.8, 0.156},
        {"1-pixel picture", d, 1, -1, 0},
    };
    for (const JuliaView& v : views) {
        const int rows = v.H + 1;
        const std::size_t size = static_cast<std::size_t>(rows) * rows;
        for (const int limit : kColorCounts) {
            SCOPED_TRACE(testing::Message() << v.name << ", " << limit << " colours");
            Picture fast{std::vector<int>(size, -1), {}};
            const unsigned fastFlags = PooledColumnFlags(v.H + 1, [&](int x) {
                JuliaColumn(v.window, v.H, x, v.cre, v.cim, limit, &fast.counts[x * rows]);
            });
            Picture plain{std::vector<int>(size, -2), {}};
            const unsigned plainFlags = X87FlagsRaisedBy([&] {
                for (int x = 0; x <= v.H; ++x) {
                    JuliaColumnReference(v.window, v.H, x, v.cre, v.cim, limit,
                                         &plain.counts[x * rows]);
                }
            });
            ASSERT_TRUE(SameCounts(fast.counts, plain.counts, rows));
            EXPECT_TRUE(SameOrFewerFlags(fastFlags, plainFlags));
            ExpectSamePixels(fast, plain, v.H, v.H, rows, limit);
        }
    }
}

// The sketch under the cursor, drawn with the orbits two at a time, against the same sketch
// with the plain loop for every pixel: points inside and outside the set, on its edge, and
// typed by hand far outside it, in boxes of odd and even size down to one pixel; drawn on
// the calling thread alone and with the columns on several threads.
TEST(FastSketch, SketchesMatchThePlainLoop)
{
    const ComplexPoint points[] = {
        {0, 0},           {-0.75, 0.1},  {-1, 0},        {-0.1226, 0.7449}, {0.25, 0},
        {-0.75, 0},       {0.3, -0.5},   {-2, 0},        {-0.8, 0.156},     {1e308, -1e308},
        {-0.0, -0.0},     {0.5, 0.5},
    };
    for (const int H : {1, 2, 3, 40, 41, 131}) {
        for (const ComplexPoint p : points) {
            SCOPED_TRACE(testing::Message() << "box " << H << ", point " << p.Re << " " << p.Im);
            const std::size_t size = static_cast<std::size_t>(H) * H;
            std::vector<Color> fast(size, 0x123456), pooled(size, 0x123456), plain(size, 0x654321);
            const unsigned fastFlags =
                X87FlagsRaisedBy([&] { PreviewSketch(H, p, fast.data(), H); });
            PreviewSketch(H, p, pooled.data(), H, &Pool());
            const unsigned plainFlags =
                X87FlagsRaisedBy([&] { PreviewSketchReference(H, p, plain.data(), H); });
            ASSERT_TRUE(fast == plain);
            ASSERT_TRUE(pooled == plain);
            EXPECT_TRUE(SameOrFewerFlags(fastFlags, plainFlags));
        }
    }
}

}  // namespace
}  // namespace kestrane
