#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Preview.h"
#include "core/ViewWindow.h"

using namespace kestrane;

TEST(ReadoutText, SignsAndRounding)
{
    struct Case {
        double re, im;
        const char* comma;
        const char* point;
    };
    const Case cases[] = {
        {-0.75, 0.1, "C=-0,75-i0,1", "C=-0.75-i0.1"},
        {0.25, -0.5, "C=0,25+i0,5", "C=0.25+i0.5"},
        {0, 0, "C=0-i0", "C=0-i0"},
        {0.5, -0.0001, "C=0,5+i0", "C=0.5+i0"},
        {-0.0004, 0.2, "C=0-i0,2", "C=0-i0.2"},
        {-0.0, -0.0, "C=0-i0", "C=0-i0"},
        {2, 1.5, "C=2-i1,5", "C=2-i1.5"},
        {0.0625, -0.1875, "C=0,062+i0,188", "C=0.062+i0.188"},  // exact halves go to even
        {-1.2345678, -0.3336, "C=-1,235+i0,334", "C=-1.235+i0.334"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadoutText({c.re, c.im}, ","), c.comma);
        EXPECT_EQ(ReadoutText({c.re, c.im}, "."), c.point);
    }
}

namespace {

std::vector<Color> Sketch(int H, ComplexPoint p)
{
    std::vector<Color> px(static_cast<std::size_t>(H) * H, 0x123456);
    PreviewSketch(H, p, px.data(), H);
    return px;
}

}  // namespace

TEST(PreviewSketch, OnlyBlackAndSilver)
{
    for (const auto& px : {Sketch(40, {0, 0}), Sketch(40, {-0.75, 0.1}), Sketch(40, {0.3, 0.5})})
        for (Color c : px)
            EXPECT_TRUE(c == kBlack || c == kSilver);
}

TEST(PreviewSketch, ZeroGivesABlackEllipseWithContours)
{
    const int H = 60;
    const auto px = Sketch(H, {0, 0});
    for (int x = 0; x < H; ++x)
        for (int y = 0; y < H; ++y) {
            const long double re = MapAxis(-1.6, 1.6, x, H), im = MapAxis(-1.5, 1.5, y, H);
            if (re * re + im * im <= 1) {
                EXPECT_EQ(px[y * H + x], kBlack) << x << "," << y;
            }
        }
    // Far corners escape at once and are silver away from contour rows.
    EXPECT_EQ(px[0], kSilver);
    EXPECT_EQ(px[H - 1], kSilver);
}

// Each pixel from row 2 on is black exactly when it does not escape or its count differs
// from the pixel above; rows 0 and 1 are black only for points that do not escape.
TEST(PreviewSketch, ContourRuleComparesOnlyWithThePixelAbove)
{
    const int H = 50;
    const ComplexPoint p{-0.12, 0.74};
    const auto px = Sketch(H, p);
    for (int x = 0; x < H; ++x) {
        const long double re = MapAxis(-1.6, 1.6, x, H);
        for (int y = 0; y < H; ++y) {
            const int n = PreviewCount(re, MapAxis(-1.5, 1.5, y, H), p.Re, p.Im);
            bool black = n == kPreviewNoEscape;
            if (y >= 2)
                black = black || n != PreviewCount(re, MapAxis(-1.5, 1.5, y - 1, H), p.Re, p.Im);
            EXPECT_EQ(px[y * H + x], black ? kBlack : kSilver) << x << "," << y;
        }
    }
}

TEST(PreviewCount, TestsTwentyFourIterates)
{
    EXPECT_EQ(PreviewCount(10, 0, 0, 0), 1);      // z0 already at the bound
    EXPECT_EQ(PreviewCount(2, 0, 0, 0), 3);       // 2, 4, 16
    EXPECT_EQ(PreviewCount(0, 0, 0, 0), kPreviewNoEscape);
}
