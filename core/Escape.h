#pragma once

#include "core/Extended.h"

namespace kestrane {

// The escape bound on |z|^2 (|z| >= 100); reaching it exactly counts as escaped.
inline constexpr Extended kEscapeBound = 10000;

// Escape count of the orbit z <- z^2 + c from z0, with `limit` the number of colours.
// Each pass tests |z|^2 of the value *before* the step it has just counted, and the limit
// is checked before the bound: a pixel whose bound is reached on the limit-th step is black.
// Returns 0 for "did not escape", otherwise 2 .. limit - 1 (1 only when |z0|^2 >= bound).
//
// This is the plain loop, one step at a time; it defines the pictures.
inline int EscapeCount(Extended zre, Extended zim, Extended cre, Extended cim, int limit)
{
    int n = 0;
    for (;;) {
        const Extended m = zre * zre + zim * zim;
        const Extended re = (zre * zre - zim * zim) + cre;
        zim = (zre * 2) * zim + cim;
        zre = re;
        ++n;
        if (n == limit)
            return 0;
        if (m >= kEscapeBound)
            return n;
    }
}

}  // namespace kestrane
