/*
 * Pins escape counts to hand-written tables, then checks that the column renderers agree with
 * them. EscapeCount takes a start, a constant and a colour count that doubles as the step limit; 0
 * means the orbit did not escape below that limit. The Mandelbrot cases start at 0 and vary the
 * constant, while the Julia cases vary the start. The column tests recompute each count point by
 * point through EscapeCount, so they rely on the tables above them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Escape.h"
#include "core/Render.h"

using namespace kestrane;

namespace {

int Mandel(double re, double im, int colors) { return EscapeCount(0, 0, re, im, colors); }

}  // namespace

TEST(EscapeCount, MandelbrotPoints)
{
    struct Case {
        double re, im;
        int counts[5];  // 32, 64, 128, 512, 1024 colours
    };
    // For c = 1 the orbit runs 0, 1, 2, 5, 26, 677; the sixth value is the first with modulus at
    // least 100, hence 6. A count must stay below the limit: 0.2607 escapes at 32, which gives 0
    // with 32 colours and 32 with 64.
    const Case cases[] = {
        {1, 0, {6, 6, 6, 6, 6}},
        {0.3, 0, {16, 16, 16, 16, 16}},
        {0.2615, 0, {31, 31, 31, 31, 31}},
        {0.2607, 0, {0, 32, 32, 32, 32}},
        {0.26, 0, {0, 33, 33, 33, 33}},
        {-0.75, 0.1, {0, 37, 37, 37, 37}},
        {0, 0, {0, 0, 0, 0, 0}},
        {-2, 0, {0, 0, 0, 0, 0}},
        {0.25, 0, {0, 0, 0, 0, 0}},
        {-2.25, -1.5001, {5, 5, 5, 5, 5}},
    };
    const int colors[] = {32, 64, 128, 512, 1024};
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Mandel(c.re, c.im, colors[i]), c.counts[i]) << c.re << "," << c.im << " @" << colors[i];
}

TEST(EscapeCount, JuliaOfZero)
{
    struct Case {
        Extended re, im;
        int count;
    };
    // With C = 0 each step only squares: 2, 4, 16, 256 gives 4. Flipping signs leaves the modulus
    // alone, so the four corners agree.
    const Case cases[] = {
        {1.6L, 0, 5}, {1.1L, 0, 7}, {1.01L, 0, 10}, {1.001L, 0, 14}, {2, 0, 4},
        {1.6L, 1.5L, 4}, {-1.6L, 1.5L, 4}, {1.6L, -1.5L, 4}, {-1.6L, -1.5L, 4},
        {1, 0, 0}, {0.6L, 0.79L, 0}, {-0.999L, 0, 0}, {0, 0, 0},
    };
    for (const auto& c : cases)
        for (int colors : {32, 1024})
            EXPECT_EQ(EscapeCount(c.re, c.im, 0, 0, colors), c.count) << static_cast<double>(c.re);
}

TEST(EscapeCount, JuliaFromZeroIsTheMandelbrotCount)
{
    EXPECT_EQ(EscapeCount(0, 0, -0.75, 0.1, 32), 0);
    EXPECT_EQ(EscapeCount(0, 0, -0.75, 0.1, 64), 37);
}

TEST(MandelColumn, PointsAreTheIteratedDoubles)
{
    const ViewWindow w = kMandelDefaultWindow;
    const int W = 7, H = 5;
    PointGrid grid;
    grid.Allocate(W + 1, H + 1);
    std::vector<int> counts(H + 1);
    for (int x = 0; x <= W; ++x) {
        MandelColumn(w, W, H, x, 32, counts.data(), grid.Column(x));
        for (int y = 0; y <= H; ++y)
            EXPECT_EQ(counts[y], EscapeCount(0, 0, grid.At(x, y).Re, grid.At(x, y).Im, 32));
    }
    // Exact equality is intended: the edges must be the window's own doubles, without rounding
    // error.
    EXPECT_EQ(grid.At(0, 0).Re, w.ReMin);
    EXPECT_EQ(grid.At(0, 0).Im, w.ImMin);
    EXPECT_EQ(grid.At(W, H).Re, w.ReMax);
    EXPECT_EQ(grid.At(W, H).Im, w.ImMax);
    for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= H; ++y) {
            EXPECT_EQ(grid.At(x, y).Re, grid.At(x, 0).Re);
            EXPECT_EQ(grid.At(x, y).Im, grid.At(0, y).Im);
        }
}

TEST(JuliaColumn, StartingPointStaysExtended)
{
    // z0 of column 1 in a 3-wide window is not a double; its count must come from the
    // extended value, as the picture defines it.
    const ViewWindow w = kJuliaDefaultWindow;
    const int H = 3;
    std::vector<int> counts(H + 1);
    // The high limit lets slow escapes show their count instead of 0.
    JuliaColumn(w, H, 1, -0.75, 0.1, 1024, counts.data());
    for (int y = 0; y <= H; ++y)
        EXPECT_EQ(counts[y], EscapeCount(MapAxis(w.ReMin, w.ReMax, 1, H), MapAxis(w.ImMin, w.ImMax, y, H),
                                         -0.75, 0.1, 1024));
}
