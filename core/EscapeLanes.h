#pragma once

#include "Extended.h"
#include "FastEscape.h"

namespace kestrane {

// One orbit of the cycle-shortcut escape loop (EscapeCountFast), held in memory so that
// two of them can be stepped side by side.
struct EscapeLane {
    Extended zre = 0;
    Extended zim = 0;
    Extended savedRe = 0;  // Brent's saved state; starts as the starting point
    Extended savedIm = 0;
    double cre = 0;
    double cim = 0;
    int n = 0;             // steps taken
    int nextSave = 1;      // step at which the saved state is next replaced
};

// What ended a lane's orbit at its last step. More than one can be set; the count follows
// the plain loop's order: the limit first (0), then the bound (n), then a repeat (0).
enum LaneEvent : unsigned {
    kLaneEscaped = 1u,
    kLaneRepeated = 2u,
    kLaneLimit = 4u,
};
inline constexpr unsigned kLaneEventBits = 3;

// The count of a lane whose orbit ended with `events` (non-zero).
inline int LaneCount(unsigned events, int n)
{
    if (events & kLaneLimit)
        return 0;
    if (events & kLaneEscaped)
        return n;
    return 0;
}

// Steps lanes[0] and lanes[1] one step each, in turn, until a step ends the orbit of at least
// one of them; returns lane 0's events in the low kLaneEventBits bits and lane 1's above.
// Every step is the step of EscapeCountFast, in the same rounded operations, and both lanes
// are always left after the same number of rounds. limit >= 1.
unsigned AdvanceLanes(EscapeLane* lanes, int limit);

// The counts of `rows` orbits, EscapeCountFast's for each, computed two at a time: a new
// orbit enters a lane as soon as the lane's orbit ends, so a slow black point holds up
// nothing. start(row, lane) sets the starting point and the constant of an orbit.
template <class Start>
void EscapeRowsInPairs(int rows, int limit, int* counts, Start start)
{
    const auto begin = [&](int row, EscapeLane& l) {
        l = EscapeLane{};
        start(row, l);
        l.savedRe = l.zre;
        l.savedIm = l.zim;
    };
    if (rows < 2 || limit < 1) {
        for (int y = 0; y < rows; ++y) {
            EscapeLane l;
            begin(y, l);
            counts[y] = EscapeCountFast(l.zre, l.zim, l.cre, l.cim, limit);
        }
        return;
    }
    EscapeLane lanes[2];
    int row[2] = {0, 1};
    bool busy[2] = {true, true};
    int next = 2;
    begin(0, lanes[0]);
    begin(1, lanes[1]);
    while (busy[0] && busy[1]) {
        const unsigned events = AdvanceLanes(lanes, limit);
        for (int i = 0; i < 2; ++i) {
            const unsigned e = (events >> (kLaneEventBits * i)) & ((1u << kLaneEventBits) - 1);
            if (e == 0)
                continue;
            counts[row[i]] = LaneCount(e, lanes[i].n);
            if (next == rows) {
                busy[i] = false;
                continue;
            }
            row[i] = next++;
            begin(row[i], lanes[i]);
        }
    }
    // The last orbit still under way finishes alone, from its start.
    for (int i = 0; i < 2; ++i) {
        if (busy[i]) {
            EscapeLane l;
            begin(row[i], l);
            counts[row[i]] = EscapeCountFast(l.zre, l.zim, l.cre, l.cim, limit);
        }
    }
}

}  // namespace kestrane
