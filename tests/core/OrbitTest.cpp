#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "core/Escape.h"
#include "core/FastEscape.h"
#include "core/Orbit.h"
#include "core/OrbitPath.h"
#include "core/OrbitText.h"
#include "core/Render.h"
#include "core/ViewWindow.h"

using namespace kestrane;

namespace {

// The same orbit computed another way: std::complex in the same precision, every value kept,
// the escape found by the first value at the bound, a repeat by comparing each value with all
// earlier ones.
struct Independent {
    std::vector<std::complex<Extended>> z;
    int count = 0;   // the pictures' escape count
    int period = 0;  // 0: no repeat
    int cycleStart = 0;
};

Independent Compute(Extended zre, Extended zim, double cre, double cim, int limit)
{
    Independent r;
    const std::complex<Extended> c(cre, cim);
    r.z.emplace_back(zre, zim);
    for (int k = 1; k <= limit; ++k) {
        r.z.push_back(r.z.back() * r.z.back() + c);
        const bool escaped = std::norm(r.z[static_cast<std::size_t>(k) - 1]) >= 10000;
        if (escaped || k == limit) {
            r.count = escaped && k < limit ? k : 0;
            break;
        }
    }
    if (r.count == 0)
        for (std::size_t j = 1; j < r.z.size() && r.period == 0; ++j)
            for (std::size_t i = 0; i < j; ++i)
                if (r.z[i] == r.z[j]) {
                    r.period = static_cast<int>(j - i);
                    r.cycleStart = static_cast<int>(i);
                    r.z.resize(j + 1);
                    break;
                }
    return r;
}

struct Case {
    const char* what;
    Extended zre, zim;
    double cre, cim;
    int limit;
    OrbitEnd end;
    int countOrPeriod;  // the escape count when escaping, the period of a cycle
};

const Case kCases[] = {
    // The Mandelbrot picture: the orbit of 0.
    {"c = 0", 0, 0, 0, 0, 32, OrbitEnd::Cycle, 1},
    {"c = 0.2, attracting fixed point", 0, 0, 0.2, 0, 1024, OrbitEnd::Cycle, 1},
    {"c = -1", 0, 0, -1, 0, 32, OrbitEnd::Cycle, 2},
    {"c = -1.1, attracting 2-cycle", 0, 0, -1.1, 0, 1024, OrbitEnd::Cycle, 2},
    {"airplane", 0, 0, -1.7548776662466927, 0, 1024, OrbitEnd::Cycle, 3},
    {"rabbit", 0, 0, -0.12256116687665362, 0.74486176661974424, 1024, OrbitEnd::Cycle, 3},
    {"period 4 on the axis", 0, 0, -1.3107026413368328, 0, 1024, OrbitEnd::Cycle, 4},
    {"period 4 bulb", 0, 0, 0.28227139076691388, 0.53006061757852529, 1024, OrbitEnd::Cycle, 4},
    {"period 5 on the axis", 0, 0, -1.9854242530542052, 0, 1024, OrbitEnd::Cycle, 5},
    {"period 5 bulb", 0, 0, -0.50434017544624399, 0.56276576145298196, 1024, OrbitEnd::Cycle, 5},
    {"period 4, the roundings going round it in 8", 0, 0, -1.3500000000000001, -0.020050666666666661, 1024,
     OrbitEnd::Cycle, 4},
    {"period 4, the roundings going round it in 20", 0, 0, -1.3, 0.039951333333333339, 1024, OrbitEnd::Cycle, 4},
    {"c = 1", 0, 0, 1, 0, 32, OrbitEnd::Escaped, 6},
    {"c = 0.3", 0, 0, 0.3, 0, 1024, OrbitEnd::Escaped, 16},
    {"-0.75 + 0.1i at 64", 0, 0, -0.75, 0.1, 64, OrbitEnd::Escaped, 37},
    {"-0.75 + 0.1i at 32", 0, 0, -0.75, 0.1, 32, OrbitEnd::Limit, 0},
    {"top left corner", 0, 0, -2.25, -1.5001, 32, OrbitEnd::Escaped, 5},
    {"c = 0.25, parabolic", 0, 0, 0.25, 0, 1024, OrbitEnd::Limit, 0},
    // The Julia picture: any start.
    {"z = 1.6, c = 0", 1.6L, 0, 0, 0, 32, OrbitEnd::Escaped, 5},
    {"z = 2, c = 0", 2, 0, 0, 0, 32, OrbitEnd::Escaped, 4},
    {"z = 1, c = 0", 1, 0, 0, 0, 32, OrbitEnd::Cycle, 1},
    {"z = i, c = 0", 0, 1, 0, 0, 32, OrbitEnd::Cycle, 1},
    {"z = 0.6 + 0.79i, c = 0: down to zero", 0.6L, 0.79L, 0, 0, 1024, OrbitEnd::Cycle, 1},
    {"z = 0.5, c = -1", 0.5L, 0, -1, 0, 1024, OrbitEnd::Cycle, 2},
    {"z = 0.3 + 0.2i in the rabbit", 0.3L, 0.2L, -0.12256116687665362, 0.74486176661974424, 1024, OrbitEnd::Cycle, 3},
    {"z = 1.5, c = -1: onto the cycle of two", 1.5L, 0, -1, 0, 1024, OrbitEnd::Cycle, 2},
    {"z = 2, c = -1", 2, 0, -1, 0, 1024, OrbitEnd::Escaped, 5},
};

}  // namespace

TEST(Orbit, PointsCountsAndPeriodsMatchAnIndependentComputation)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Orbit o = OrbitOf(c.zre, c.zim, c.cre, c.cim, c.limit);
        const Independent r = Compute(c.zre, c.zim, c.cre, c.cim, c.limit);
        ASSERT_EQ(o.points.size(), r.z.size());
        for (std::size_t i = 0; i < r.z.size(); ++i) {
            ASSERT_EQ(o.points[i].re, r.z[i].real()) << i;
            ASSERT_EQ(o.points[i].im, r.z[i].imag()) << i;
        }
        EXPECT_EQ(o.end, c.end);
        EXPECT_EQ(o.limit, c.limit);
        EXPECT_EQ(o.count, r.count);
        EXPECT_EQ(o.count, EscapeCount(c.zre, c.zim, c.cre, c.cim, c.limit));
        EXPECT_EQ(o.count, EscapeCountFast(c.zre, c.zim, c.cre, c.cim, c.limit));
        if (c.end == OrbitEnd::Escaped) {
            EXPECT_EQ(o.count, c.countOrPeriod);
        }
        if (c.end == OrbitEnd::Cycle) {
            EXPECT_EQ(o.period, c.countOrPeriod);
            EXPECT_EQ(o.exactPeriod, r.period);
            EXPECT_EQ(o.exactPeriod % o.period, 0);
            EXPECT_EQ(o.cycleStart, r.cycleStart);
        } else {
            EXPECT_EQ(r.period, 0);
        }
    }
}

TEST(Orbit, AgreesWithThePicturesOverAView)
{
    // Every pixel of a small default Mandelbrot view and of a Julia view, at the colour counts
    // where the pictures test for repeats and where they do not.
    const int side = 48;
    for (const int limit : {32, 128, 1024}) {
        for (int x = 0; x <= side; ++x)
            for (int y = 0; y <= side; ++y) {
                const Extended re = MapAxis(kMandelDefaultWindow.ReMin, kMandelDefaultWindow.ReMax, x, side);
                const Extended im = MapAxis(kMandelDefaultWindow.ImMin, kMandelDefaultWindow.ImMax, y, side);
                const double cre = static_cast<double>(re), cim = static_cast<double>(im);
                const Orbit m = OrbitOf(0, 0, cre, cim, limit);
                ASSERT_EQ(m.count, EscapeCount(0, 0, cre, cim, limit)) << x << "," << y << " @" << limit;
                if (m.end == OrbitEnd::Cycle) {
                    ASSERT_EQ(EscapeCountFast(0, 0, cre, cim, limit), 0);
                    ASSERT_LE(m.cycleStart + m.period, limit);
                }
                const Extended zre = MapAxis(-1.6, 1.6, x, side), zim = MapAxis(-1.5, 1.5, y, side);
                const Orbit j = OrbitOf(zre, zim, -0.75, 0.1, limit);
                ASSERT_EQ(j.count, EscapeCount(zre, zim, -0.75, 0.1, limit)) << x << "," << y << " @" << limit;
            }
    }
}

TEST(Orbit, RoundingsRoundACycleDoNotMultiplyItsPeriod)
{
    // The values repeat exactly only after 8 steps, each of them within 1e-16 of the value 4
    // steps before it: the cycle in the plane has period 4.
    const Orbit o = OrbitOf(0, 0, -1.3500000000000001, -0.020050666666666661, 1024);
    ASSERT_EQ(o.end, OrbitEnd::Cycle);
    EXPECT_EQ(o.exactPeriod, 8);
    EXPECT_EQ(o.period, 4);
    const auto& z = o.points;
    const std::size_t s = static_cast<std::size_t>(o.cycleStart);
    for (std::size_t i = s; i < s + 4; ++i) {
        EXPECT_LT(std::fabs(static_cast<double>(z[i + 4].re - z[i].re)), 1e-16);
        // The four points of the cycle itself lie far apart.
        EXPECT_GT(std::fabs(static_cast<double>(z[i + 1].re - z[i].re)) + std::fabs(static_cast<double>(z[i + 1].im - z[i].im)), 0.1);
    }
    // Where the exact repeat is the cycle's own, the two agree.
    const Orbit rabbit = OrbitOf(0, 0, -0.12256116687665362, 0.74486176661974424, 1024);
    EXPECT_EQ(rabbit.period, 3);
    EXPECT_EQ(rabbit.exactPeriod, 3);
}

TEST(Orbit, APeriodFoundWithinFewerStepsStaysTheSameWithMore)
{
    // The airplane's cycle closes within 128 steps; the pictures test for repeats only above
    // 128 colours, but the period found does not depend on that.
    const Orbit at128 = OrbitOf(0, 0, -1.7548776662466927, 0, 128);
    const Orbit at1024 = OrbitOf(0, 0, -1.7548776662466927, 0, 1024);
    ASSERT_EQ(at128.end, OrbitEnd::Cycle);
    EXPECT_EQ(at128.period, at1024.period);
    EXPECT_EQ(at128.cycleStart, at1024.cycleStart);
    EXPECT_EQ(at128.points.size(), at1024.points.size());
}

TEST(OrbitText, StatusTexts)
{
    struct Text {
        int n;
        const char* word;
    };
    for (const Text& t : {Text{1, "шаг"}, Text{2, "шага"}, Text{4, "шага"}, Text{5, "шагов"}, Text{11, "шагов"},
                          Text{12, "шагов"}, Text{14, "шагов"}, Text{17, "шагов"}, Text{21, "шаг"}, Text{22, "шага"},
                          Text{32, "шага"}, Text{64, "шага"}, Text{111, "шагов"}, Text{128, "шагов"}, Text{512, "шагов"},
                          Text{1024, "шага"}})
        EXPECT_EQ(StepsWord(t.n), t.word) << t.n;

    EXPECT_EQ(OrbitOutcome(OrbitOf(0, 0, -1.7548776662466927, 0, 1024)), "период 3");
    Orbit escaping;
    escaping.end = OrbitEnd::Escaped;
    escaping.count = 17;
    EXPECT_EQ(OrbitOutcome(escaping), "уходит за 17 шагов");
    EXPECT_EQ(OrbitOutcome(OrbitOf(0, 0, 1, 0, 32)), "уходит за 6 шагов");
    EXPECT_EQ(OrbitOutcome(OrbitOf(0, 0, 0.25, 0, 32)), "не уходит за 32 шага, период не найден");
}

TEST(OrbitPath, TheSecondPointLiesUnderThePixelOfC)
{
    // Over the Mandelbrot picture the orbit of 0 passes through c, the point the pixel shows.
    const int W = 300, H = 200;
    std::vector<int> counts(H + 1);
    std::vector<ComplexPoint> points(H + 1);
    for (const int x : {0, 17, 150, 299}) {
        MandelColumn(kMandelDefaultWindow, W, H, x, 32, counts.data(), points.data());
        for (const int y : {0, 33, 100, 199}) {
            const ComplexPoint c = points[static_cast<std::size_t>(y)];
            const OrbitPath path =
                TraceOrbit(OrbitOf(0, 0, c.Re, c.Im, 32), -1, {kMandelDefaultWindow, W, H}, W, H, 8);
            ASSERT_GE(path.marks.size(), 2u);
            const OrbitMark& second = path.marks[1];
            EXPECT_EQ(second.index, 1);
            EXPECT_NEAR(second.x, x + 0.5, 1e-6);
            EXPECT_NEAR(second.y, y + 0.5, 1e-6);
        }
    }
}

TEST(OrbitPath, LinesAreCutToThePictureAndTheCycleMarked)
{
    const PlaneFrame frame{kMandelDefaultWindow, 200, 200};
    // c = 1 escapes: 0, 1, 2, 5, 26, 677, ... far off the picture.
    const OrbitPath away = TraceOrbit(OrbitOf(0, 0, 1, 0, 32), -1, frame, 200, 200, 8);
    EXPECT_EQ(away.length, 7);
    ASSERT_FALSE(away.segments.empty());
    for (const OrbitSegment& s : away.segments) {
        for (const double v : {s.x0, s.y0, s.x1, s.y1}) {
            EXPECT_GE(v, -8 - 1e-9);
            EXPECT_LE(v, 208 + 1e-9);
        }
        EXPECT_FALSE(s.inCycle);
    }
    // 0 -> 1 is cut where it leaves the picture and its margin (re 0.75 is column 200, so 1 lies
    // beyond it); the rest lies wholly outside.
    ASSERT_EQ(away.segments.size(), 1u);
    EXPECT_EQ(away.segments[0].step, 1);
    EXPECT_NEAR(away.segments[0].x0, 2.25 / 3 * 200 + 0.5, 1e-9);
    EXPECT_NEAR(away.segments[0].x1, 208, 1e-9);
    ASSERT_EQ(away.marks.size(), 1u);
    EXPECT_EQ(away.marks[0].index, 0);

    // c = -1: 0, -1, 0 is a cycle of two from the start.
    const OrbitPath cycle = TraceOrbit(OrbitOf(0, 0, -1, 0, 32), -1, frame, 200, 200, 8);
    ASSERT_EQ(cycle.segments.size(), 2u);
    EXPECT_TRUE(cycle.segments[0].inCycle);
    EXPECT_TRUE(cycle.segments[1].inCycle);
    // Shown one step at a time, the cycle is marked only once it has closed.
    const OrbitPath first = TraceOrbit(OrbitOf(0, 0, -1, 0, 32), 2, frame, 200, 200, 8);
    ASSERT_EQ(first.segments.size(), 1u);
    EXPECT_FALSE(first.segments[0].inCycle);
    EXPECT_EQ(first.length, 3);

    // A window without width gives nothing to draw.
    EXPECT_TRUE(TraceOrbit(OrbitOf(0, 0, -1, 0, 32), -1, {{0, 0, -1, 1}, 200, 200}, 200, 200, 8).segments.empty());
}

TEST(OrbitPath, AnOrbitThatSettlesIsDrawnOnceWhereItRepeats)
{
    // c = 0.25 creeps towards 0.5 for all of its 1024 steps; on 200 pixels its last several
    // hundred values fall on a few pixels.
    const Orbit orbit = OrbitOf(0, 0, 0.25, 0, 1024);
    ASSERT_EQ(orbit.points.size(), 1025u);
    const OrbitPath path = TraceOrbit(orbit, -1, {kMandelDefaultWindow, 200, 200}, 200, 200, 8);
    EXPECT_EQ(path.length, 1025);
    EXPECT_LT(path.segments.size(), 200u);
    EXPECT_LT(path.marks.size(), 200u);
    // In the order of the orbit, the last line and point among them.
    for (std::size_t i = 1; i < path.segments.size(); ++i)
        EXPECT_LT(path.segments[i - 1].step, path.segments[i].step);
    EXPECT_EQ(path.segments.back().step, 1024);
    EXPECT_EQ(path.marks.back().index, 1024);
    EXPECT_EQ(path.marks.front().index, 0);
}
