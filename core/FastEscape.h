#pragma once

#include "core/Escape.h"
#include "core/Extended.h"

// Every rounding shows in the pictures; -ffast-math would let the compiler reorder them.
// (Contraction cannot happen here: the x87 unit has no fused multiply-add.)
#ifdef __FAST_MATH__
#error "the escape loops must be built without -ffast-math"
#endif

namespace kestrane {

// The escape count of EscapeCount, the same for every input, but an orbit that falls back
// onto a state it already had is stopped at once instead of being run to the limit.
//
// Why the shortcut is exact. One step maps the state (z.re, z.im) to the next one through a
// fixed sequence of rounded operations with the constant; nothing else enters. The number
// that each operation yields depends only on the numbers it is given (a signed zero behaves
// as zero here: it can only change the sign of a zero result, never a non-zero value, and
// neither |z|^2 nor the bound test sees that sign). So when the state after step n compares
// equal (==, no tolerance) to the state after an earlier step k, the states from then on
// repeat those of steps k .. n - 1 forever, as numbers. Each of those was tested before its
// step and lay below the bound, or the loop would have stopped there; so no later test can
// reach the bound either, the plain loop would run on to the limit, and its count is 0.
// The test runs only after the limit and the bound have been checked for step n, so a pixel
// whose bound or limit falls on that very step still gets what the plain loop gives.
// A NaN state never compares equal and just runs to the limit, as in the plain loop.
//
// The earlier state is found as in Brent's scheme: one saved state, compared after every
// step and replaced now and then by the current one. Once the orbit has entered its cycle
// and the gap since the last replacement reaches the cycle's length, the next comparison
// hits. Brent replaces at steps 1, 2, 4, 8, ..., so an orbit that settles just after a
// replacement runs on up to twice the steps it needed to settle. Here the replacements
// double only up to step 64; from there each comes an eighth further on than the last,
// plus one (64, 73, 83, 94, ...), so a black point stops within about an eighth more than
// it needs to settle, plus its cycle's length, as long as the cycle is no longer than that
// eighth; longer cycles are found later. Most black points settle slowly onto short cycles
// (of length 1 to 4 in the default views). Counted on the default Mandelbrot view at 1024
// colours, 632 x 632: 28.96 million steps, where Brent's took 31.84 and one that knew each
// orbit's first repeat would take 28.33 (counts, the same on every processor). Below 64
// the doubling saves the cost of frequent replacements on the many orbits that end early.
//
// The arithmetic of a step is written exactly as in EscapeCount; the build forbids
// contraction and value-changing optimisations, so the two loops compute the same numbers.
//
// EscapeCountFastFrom goes on with an orbit part-way: its state z after n steps, none of
// which ended it, with the saved state and the step of the next save as they were then.
inline int EscapeCountFastFrom(Extended zre, Extended zim, Extended cre, Extended cim, int limit,
                               Extended bound, int n, Extended savedRe, Extended savedIm,
                               int nextSave)
{
    for (;;) {
        const Extended m = zre * zre + zim * zim;
        const Extended re = (zre * zre - zim * zim) + cre;
        zim = (zre * 2) * zim + cim;
        zre = re;
        ++n;
        if (n == limit)
            return 0;
        if (m >= bound)
            return n;
        if (zre == savedRe && zim == savedIm)
            return 0;
        if (n == nextSave) {
            savedRe = zre;
            savedIm = zim;
            nextSave = nextSave < 64 ? 2 * nextSave : nextSave + nextSave / 8 + 1;
        }
    }
}

inline int EscapeCountFast(Extended zre, Extended zim, Extended cre, Extended cim, int limit,
                           Extended bound = kEscapeBound)
{
    return EscapeCountFastFrom(zre, zim, cre, cim, limit, bound, 0, zre, zim, 1);
}

}  // namespace kestrane
