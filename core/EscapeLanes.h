#pragma once

#include <cstddef>
#include <memory>

#include "core/Escape.h"
#include "core/Extended.h"
#include "core/FastEscape.h"

namespace kestrane {

// Where one orbit starts: z0 and the constant. Whoever fills one sets all four: a column's
// starts are made afresh for every column, and zeroing them first as 80-bit values costs a
// store and a reload of each (the compiler copies one zero from memory to the next), which
// the processor cannot forward and so waits for.
struct OrbitStart {
    Extended zre;
    Extended zim;
    double cre;
    double cim;
};

// The escape counts of the orbits starts[0 .. rows), each exactly EscapeCountFast(z0, c,
// limit, bound), computed two at a time. limit >= 1; bound is the bound on |z|^2, exact as a
// float (10000 for the pictures, 100 for the sketch).
//
// Up to kPairsUpToLimit steps, neighbouring rows go in pairs that step side by side until
// one has ended, the other then finishing alone, without the repeat shortcut: most orbits
// end within a few steps there, and what counts is that the endings come in a rhythm the
// branch predictor can follow. Above it, two lanes step side by side with the repeat
// shortcut, and the next orbit takes over a lane as soon as the lane's orbit ends, so one
// slow black point holds up nothing: there most of the time goes into black points, which
// the shortcut stops early. No lane ever steps on past its orbit's end, so every value
// computed stays finite, as in the plain loop.
void EscapeOrbits(const OrbitStart* starts, int rows, int limit, float bound, int* counts);

// The highest limit computed in pairs. Measured with bench/RenderBench on an AMD EPYC (CPU
// time of one thread): at 32 colours the pairs take 18% less time than the lanes on the
// default view, at 128 they are within 5% of each other on every view, and from 512 on the
// lanes take 11% (seahorse valley) to 60% (default view) less, as their repeat test skips
// steps (a count, the same on every processor). A pair's step also does less than a lane's (no repeat test, the bound kept in
// a register), so no processor should favour the lanes below 128 either. Intel processors
// were not measured.
inline constexpr int kPairsUpToLimit = 128;

// The same for orbits described by start(row, OrbitStart&).
template <class Start>
void EscapeRowsInPairs(int rows, int limit, int* counts, Start start,
                       float bound = static_cast<float>(kEscapeBound))
{
    if (rows <= 0)
        return;
    const std::unique_ptr<OrbitStart[]> starts(new OrbitStart[static_cast<std::size_t>(rows)]);
    for (int y = 0; y < rows; ++y)
        start(y, starts[y]);
    EscapeOrbits(starts.get(), rows, limit, bound, counts);
}

}  // namespace kestrane
