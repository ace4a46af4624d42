/*
 * Checks how a zoom code narrows a view window and how pixels map onto an axis. ApplyZoomCell
 * changes its window in place, so tests start from a fresh copy or deliberately chain calls. Code
 * 0 installs the given default, and codes 1 to 9 pick a ninth, the real third changing fastest.
 * Results are compared within a tolerance, except where the exact double matters.
 */
#include <gtest/gtest.h>

#include "core/ViewWindow.h"

using namespace kestrane;

namespace {

struct ZoomCase {
    int code;
    ViewWindow expected;
};

// The tolerance is half a unit in the tenth decimal, the precision to which the expected values
// are written.
void ExpectNear(const ViewWindow& a, const ViewWindow& b)
{
    EXPECT_NEAR(a.ReMin, b.ReMin, 5e-11);
    EXPECT_NEAR(a.ReMax, b.ReMax, 5e-11);
    EXPECT_NEAR(a.ImMin, b.ImMin, 5e-11);
    EXPECT_NEAR(a.ImMax, b.ImMax, 5e-11);
}

}  // namespace

TEST(ApplyZoomCell, CodeZeroInstallsTheDefaultFromAnyWindow)
{
    ViewWindow w{5, 7, -9, 11};
    ApplyZoomCell(w, 0, kMandelDefaultWindow);
    EXPECT_EQ(w, kMandelDefaultWindow);
    ApplyZoomCell(w, 0, kJuliaDefaultWindow);
    EXPECT_EQ(w, kJuliaDefaultWindow);
}

TEST(ApplyZoomCell, NinthsOfTheMandelbrotDefault)
{
    // Code 7 is the first real third and the last imaginary one: the real width 3 gives -2.25 to
    // -1.25, and the imaginary minimum is -1.5001 + 2 * 3.0001 / 3 = 0.4999666667.
    const ZoomCase cases[] = {
        {1, {-2.25, -1.25, -1.5001, -0.5000666667}},
        {2, {-1.25, -0.25, -1.5001, -0.5000666667}},
        {3, {-0.25, 0.75, -1.5001, -0.5000666667}},
        {5, {-1.25, -0.25, -0.5000666667, 0.4999666667}},
        {7, {-2.25, -1.25, 0.4999666667, 1.5}},
        {9, {-0.25, 0.75, 0.4999666667, 1.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ViewWindow w = kMandelDefaultWindow;
        ApplyZoomCell(w, static_cast<std::uint8_t>(c.code), kMandelDefaultWindow);
        ExpectNear(w, c.expected);
    }
}

// Exact equality: a first third must reuse the old minimum without any rounding.
TEST(ApplyZoomCell, FirstThirdsKeepTheirMinimum)
{
    for (int code : {1, 4, 7}) {
        ViewWindow w = kMandelDefaultWindow;
        ApplyZoomCell(w, static_cast<std::uint8_t>(code), kMandelDefaultWindow);
        EXPECT_EQ(w.ReMin, kMandelDefaultWindow.ReMin) << code;
    }
    for (int code : {1, 2, 3}) {
        ViewWindow w = kMandelDefaultWindow;
        ApplyZoomCell(w, static_cast<std::uint8_t>(code), kMandelDefaultWindow);
        EXPECT_EQ(w.ImMin, kMandelDefaultWindow.ImMin) << code;
    }
}

TEST(ApplyZoomCell, JuliaLastThirdEndsJustBelowTheOldMaximum)
{
    ViewWindow w = kJuliaDefaultWindow;
    ApplyZoomCell(w, 5, kJuliaDefaultWindow);
    ExpectNear(w, {-0.5333333333, 0.5333333333, -0.5, 0.5});

    w = kJuliaDefaultWindow;
    ApplyZoomCell(w, 9, kJuliaDefaultWindow);
    EXPECT_EQ(w.ReMin, 0.5333333333333332);
    // The double just below 1.6; exact comparison pins the rounding of the bound, so reordering
    // the arithmetic can break it.
    EXPECT_EQ(w.ReMax, 1.5999999999999999);
    EXPECT_LT(w.ReMax, 1.6);
    EXPECT_EQ(w.ImMin, 0.5);
    EXPECT_EQ(w.ImMax, 1.5);
}

TEST(ApplyZoomCell, CentreTwice)
{
    ViewWindow w = kMandelDefaultWindow;
    ApplyZoomCell(w, 5, kMandelDefaultWindow);
    ApplyZoomCell(w, 5, kMandelDefaultWindow);
    ExpectNear(w, {-0.9166666667, -0.5833333333, -0.1667222222, 0.1666222222});
}

TEST(ApplyZoomCell, DeepZoomCollapsesAnAxisWithoutFailing)
{
    ViewWindow w = kMandelDefaultWindow;
    // Sixty thirds shrink a width of 3 to about 7e-29, far below the spacing of doubles near 0.75,
    // so both real bounds become the same number.
    for (int i = 0; i < 60; ++i)
        ApplyZoomCell(w, 9, kMandelDefaultWindow);
    EXPECT_EQ(w.ReMin, w.ReMax);
    EXPECT_LE(w.ImMin, w.ImMax);
}

TEST(MapAxis, EndsAreTheWindowBounds)
{
    EXPECT_EQ(static_cast<double>(MapAxis(-2.25, 0.75, 0, 500)), -2.25);
    // Pixel 500 of 500 is the maximum itself, so an axis has one more position than its size.
    EXPECT_EQ(static_cast<double>(MapAxis(-2.25, 0.75, 500, 500)), 0.75);
    EXPECT_EQ(static_cast<double>(MapAxis(-1.5001, 1.5, 0, 500)), -1.5001);
}
