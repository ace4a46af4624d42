#pragma once

#include <vector>

#include "core/Extended.h"

namespace kestrane {

// One value of an orbit, exactly as the escape loop holds it.
struct OrbitPoint {
    Extended re = 0;
    Extended im = 0;
};

// How an orbit ends within the colour count's steps.
enum class OrbitEnd {
    Escaped,  // the bound was reached: `count` is the pixel's escape count
    Cycle,    // a value came back exactly: the orbit repeats from `cycleStart` every `period` steps
    Limit,    // neither: the pixel is black, and no value came back
};

// The orbit z0, z1 = z0^2 + c, ... that decides one pixel, as the pictures compute it.
//
// `points` are the values the escape loop goes through, in its precision and order of
// operations, and as many of them as it computes: z0 and one more a step. An escaping orbit
// holds z0 .. z_count, where z_(count - 1) is the first value at or past the bound (the loop
// tests the value before each step) and z_count the one computed from it. An orbit that runs
// to the limit holds z0 .. z_limit. A cycle ends where it first closes: the last point equals
// points[cycleStart] and no earlier value repeats, so points[cycleStart .. cycleStart + period)
// are the cycle, each once.
//
// A cycle is found by the test the pictures use to stop black orbits early: two values of the
// orbit compare equal as numbers (FastEscape.h says why that is exact). When the pictures'
// test stops an orbit, this one finds the same cycle; and where the limit comes first, a
// value that already came back is still found, so the period does not depend on the colour
// count once the cycle has closed within it.
//
// The values repeat exactly after `exactPeriod` steps, but that can be a multiple of the
// period of the cycle the orbit is drawn to: near an attracting fixed point whose multiplier
// turns (inside the main cardioid), the last roundings can go round it in, say, three steps
// that stay within 1e-18 of it. `period` is the least divisor of the exact one after which
// every value of the cycle comes back to within kSameInThePlane on each axis. Two values of a
// true cycle lie much further apart: a cycle of a C that is a double is seen within 1024
// steps only when it attracts strongly enough to settle, and then its points are at least
// about 1e-8 apart, while the roundings round a point stay below about 1e-16.
struct Orbit {
    std::vector<OrbitPoint> points;
    OrbitEnd end = OrbitEnd::Limit;
    int count = 0;       // the escape count of the pictures: 0 (black) unless Escaped
    int limit = 0;       // the colour count the orbit was computed for
    int period = 0;       // Cycle only: the cycle's period in the plane (below)
    int exactPeriod = 0;  // Cycle only: after how many steps the values repeat exactly
    int cycleStart = 0;   // Cycle only
};

inline constexpr Extended kSameInThePlane = 1e-12L;

// The orbit from z0 under z <- z^2 + c, for `limit` colours (limit >= 1). The Mandelbrot
// picture's orbit of a point c starts at 0; the Julia picture's at the pixel's point.
Orbit OrbitOf(Extended zre, Extended zim, double cre, double cim, int limit);

}  // namespace kestrane
