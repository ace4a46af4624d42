#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/Render.h"
#include "core/ViewWindow.h"

// A picture computed row by row, in pieces of rows, must give every pixel the count the
// window's column renderer gives it: the poster renderer works in bands of rows.

namespace kestrane {
namespace {

ViewWindow Zoomed(ViewWindow w, std::initializer_list<int> cells, const ViewWindow& defaults)
{
    for (const int cell : cells)
        ApplyZoomCell(w, static_cast<std::uint8_t>(cell), defaults);
    return w;
}

struct RowCase {
    const char* name;
    bool julia;
    ViewWindow window;
    int width;
    int height;
    int limit;
    double cre = 0, cim = 0;
};

class Rows : public testing::TestWithParam<RowCase> {};

TEST_P(Rows, GiveTheColumnsCounts)
{
    const RowCase& c = GetParam();
    const int W = c.julia ? c.height : c.width;
    const int H = c.height;
    // The columns as the window computes them, rows 0 .. H of columns 0 .. W.
    std::vector<int> byColumn(static_cast<std::size_t>(W + 1) * (H + 1));
    std::vector<ComplexPoint> points(H + 1);
    for (int x = 0; x <= W; ++x) {
        int* counts = &byColumn[static_cast<std::size_t>(x) * (H + 1)];
        if (c.julia)
            JuliaColumn(c.window, H, x, c.cre, c.cim, c.limit, counts);
        else
            MandelColumn(c.window, W, H, x, c.limit, counts, points.data());
    }
    // Rows in uneven pieces, so that pairs of orbits fall differently than in the columns.
    std::vector<int> row(W + 1);
    for (int y = 0; y <= H; ++y) {
        for (int x0 = 0; x0 <= W;) {
            const int count = std::min(W + 1 - x0, 1 + (x0 + y) % 37);
            if (c.julia)
                JuliaRow(c.window, H, y, x0, count, c.cre, c.cim, c.limit, &row[x0]);
            else
                MandelRow(c.window, W, H, y, x0, count, c.limit, &row[x0]);
            x0 += count;
        }
        for (int x = 0; x <= W; ++x)
            ASSERT_EQ(row[x], byColumn[static_cast<std::size_t>(x) * (H + 1) + y])
                << c.name << " at (" << x << ", " << y << ")";
    }
}

const ViewWindow m = kMandelDefaultWindow;
const ViewWindow j = kJuliaDefaultWindow;

INSTANTIATE_TEST_SUITE_P(
    Pictures, Rows,
    testing::Values(RowCase{"Mandelbrot default", false, m, 97, 97, 32},
                    RowCase{"Mandelbrot default, wide", false, m, 160, 71, 128},
                    RowCase{"Mandelbrot default, tall", false, m, 53, 120, 1024},
                    RowCase{"Mandelbrot seahorse valley", false, Zoomed(m, {5, 5, 2, 5, 8, 6, 1}, m),
                            90, 90, 1024},
                    RowCase{"Mandelbrot centre ninth", false, Zoomed(m, {5}, m), 80, 80, 512},
                    RowCase{"Julia C=0", true, j, 0, 101, 64},
                    RowCase{"Julia C=-0.75+0.1i", true, j, 0, 90, 1024, -0.75, 0.1},
                    RowCase{"Julia inside the set, zoomed", true, Zoomed(j, {5, 3}, j), 0, 77, 128,
                            -0.1226, 0.7449}));

}  // namespace
}  // namespace kestrane
