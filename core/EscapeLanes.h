#pragma once

#include <vector>

#include "Escape.h"
#include "Extended.h"
#include "FastEscape.h"

namespace kestrane {

// Where one orbit starts: z0 and the constant.
struct OrbitStart {
    Extended zre = 0;
    Extended zim = 0;
    double cre = 0;
    double cim = 0;
};

// The escape counts of the orbits starts[0 .. rows), each exactly EscapeCountFast(z0, c,
// limit, bound), computed two at a time: both orbits advance step by step side by side, and
// the next orbit takes over a lane as soon as the lane's orbit ends, so one slow black point
// holds up nothing. limit >= 1; bound is the bound on |z|^2, exact as a float (10000).
void EscapeOrbits(const OrbitStart* starts, int rows, int limit, float bound, int* counts);

// The same for orbits described by start(row, OrbitStart&).
template <class Start>
void EscapeRowsInPairs(int rows, int limit, int* counts, Start start,
                       float bound = static_cast<float>(kEscapeBound))
{
    std::vector<OrbitStart> starts(static_cast<std::size_t>(rows > 0 ? rows : 0));
    for (int y = 0; y < rows; ++y)
        start(y, starts[y]);
    EscapeOrbits(starts.data(), rows, limit, bound, counts);
}

}  // namespace kestrane
