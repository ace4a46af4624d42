#include "EscapeLanes.h"

#include <cstddef>

#include "Escape.h"

namespace kestrane {

namespace {

// One step of one lane, with the lane's state on the stack above the other lane's: the
// state is [zre, zim, saved re] and the other lane's three values follow, six in all.
// Leaves the lane's new state in the same places and records its events.
//
// A step of the escape loop is a chain of dependent x87 operations whose latency, not the
// number of operations, sets its speed; two orbits stepped in turn overlap their chains, and
// hold together in the eight x87 registers only when written out by hand: a compiler keeps
// the constants and |z|^2 in memory as 80-bit values, and those loads cost more than the
// overlap gains. The values and the order of every rounded operation are those of
// EscapeCountFast:
//   2 zre, times zim, plus cim        -> new zim    (zre * 2) * zim + cim
//   zre^2 - zim^2, plus cre           -> new zre    (zre * zre - zim * zim) + cre
//   zim^2 + zre^2                     -> m          (the same sum: addition commutes exactly)
// The constants are doubles, added straight from memory (the sum is rounded once, as
// for a double converted to extended first). Only forms with st(0) as destination are
// used for subtraction, whose operand order has two readings in this syntax.
// The bound test is m >= 10000 read off the carry flag of an ordered compare; a NaN
// leaves the carry set and does not count as escaped, as in the C++ loop.
#define KESTRANE_LANE_STEP(L, ESCAPED, REPEATED, LIMIT)                                  \
    "fld %%st(0)\n\t"                   /* zre zre zim s               */              \
    "fadd %%st(0), %%st\n\t"            /* 2zre zre zim s              */              \
    "fmul %%st(2), %%st\n\t"            /* 2zre*zim zre zim s          */              \
    "faddl %c[cim" L "](%[lanes])\n\t"  /* zim' zre zim s              */              \
    "fxch %%st(1)\n\t"                  /* zre zim' zim s              */              \
    "fmul %%st(0), %%st\n\t"            /* zre2 zim' zim s             */              \
    "fxch %%st(2)\n\t"                  /* zim zim' zre2 s             */              \
    "fmul %%st(0), %%st\n\t"            /* zim2 zim' zre2 s            */              \
    "fld %%st(2)\n\t"                   /* zre2 zim2 zim' zre2 s       */              \
    "fsub %%st(1), %%st\n\t"            /* zre2-zim2 zim2 zim' zre2 s  */              \
    "faddl %c[cre" L "](%[lanes])\n\t"  /* zre' zim2 zim' zre2 s       */              \
    "fxch %%st(3)\n\t"                  /* zre2 zim2 zim' zre' s       */              \
    "faddp %%st, %%st(1)\n\t"           /* m zim' zre' s               */              \
    "flds %[bound]\n\t"                 /* B m zim' zre' s             */              \
    "fxch %%st(1)\n\t"                  /* m B zim' zre' s             */              \
    "fcomip %%st(1), %%st\n\t"          /* B zim' zre' s               */              \
    "fstp %%st(0)\n\t"                  /* zim' zre' s                 */              \
    "jb 1f\n\t"                                                                          \
    "orl $" ESCAPED ", %[events]\n"                                                      \
    "1:\n\t"                                                                             \
    "fxch %%st(1)\n\t"                  /* zre' zim' s                 */              \
    "incl %[n" L "]\n\t"                                                                 \
    "cmpl %[limit], %[n" L "]\n\t"                                                       \
    "jne 2f\n\t"                                                                         \
    "orl $" LIMIT ", %[events]\n"                                                        \
    "2:\n\t"                                                                             \
    "fucomi %%st(2), %%st\n\t"          /* zre' == saved re?           */              \
    "jne 3f\n\t"                                                                         \
    "jp 3f\n\t"                                                                          \
    "fldt %c[sim" L "](%[lanes])\n\t"   /* saved im, zre' zim' s       */              \
    "fucomip %%st(2), %%st\n\t"         /* zim' == saved im?           */              \
    "jne 3f\n\t"                                                                         \
    "jp 3f\n\t"                                                                          \
    "orl $" REPEATED ", %[events]\n"                                                     \
    "3:\n\t"                                                                             \
    "cmpl %[save" L "], %[n" L "]\n\t"                                                   \
    "jne 4f\n\t"                                                                         \
    "fld %%st(0)\n\t"                   /* zre' zre' zim' s            */              \
    "fstp %%st(3)\n\t"                  /* zre' zim' zre'              */              \
    "fld %%st(1)\n\t"                                                                    \
    "fstpt %c[sim" L "](%[lanes])\n\t"                                                   \
    "addl %[save" L "], %[save" L "]\n"                                                  \
    "4:\n\t"

// [a0 a1 a2 b0 b1 b2] -> [b0 b1 b2 a0 a1 a2]
#define KESTRANE_SWAP_LANES                                                              \
    "fxch %%st(3)\n\t"                                                                   \
    "fxch %%st(1)\n\t"                                                                   \
    "fxch %%st(4)\n\t"                                                                   \
    "fxch %%st(1)\n\t"                                                                   \
    "fxch %%st(2)\n\t"                                                                   \
    "fxch %%st(5)\n\t"                                                                   \
    "fxch %%st(2)\n\t"

#if defined(__x86_64__) && defined(__GNUC__)

constexpr float kBound = 10000.0f;
static_assert(static_cast<Extended>(kBound) == kEscapeBound);

unsigned AdvanceTwo(EscapeLane* lanes, int limit)
{
    constexpr std::size_t B = sizeof(EscapeLane);
    unsigned events = 0;
    int nA = lanes[0].n, saveA = lanes[0].nextSave;
    int nB = lanes[1].n, saveB = lanes[1].nextSave;
    asm volatile(
        "fldt %c[sreB](%[lanes])\n\t"
        "fldt %c[zimB](%[lanes])\n\t"
        "fldt %c[zreB](%[lanes])\n\t"
        "fldt %c[sreA](%[lanes])\n\t"
        "fldt %c[zimA](%[lanes])\n\t"
        "fldt %c[zreA](%[lanes])\n"
        "5:\n\t"
        KESTRANE_LANE_STEP("A", "1", "2", "4")
        KESTRANE_SWAP_LANES
        KESTRANE_LANE_STEP("B", "8", "16", "32")
        KESTRANE_SWAP_LANES
        "testl %[events], %[events]\n\t"
        "jz 5b\n\t"
        "fstpt %c[zreA](%[lanes])\n\t"
        "fstpt %c[zimA](%[lanes])\n\t"
        "fstpt %c[sreA](%[lanes])\n\t"
        "fstpt %c[zreB](%[lanes])\n\t"
        "fstpt %c[zimB](%[lanes])\n\t"
        "fstpt %c[sreB](%[lanes])\n\t"
        : [events] "+r"(events), [nA] "+r"(nA), [saveA] "+r"(saveA), [nB] "+r"(nB),
          [saveB] "+r"(saveB)
        : [lanes] "r"(lanes), [limit] "r"(limit), [bound] "m"(kBound),
          [zreA] "i"(offsetof(EscapeLane, zre)), [zimA] "i"(offsetof(EscapeLane, zim)),
          [sreA] "i"(offsetof(EscapeLane, savedRe)), [simA] "i"(offsetof(EscapeLane, savedIm)),
          [creA] "i"(offsetof(EscapeLane, cre)), [cimA] "i"(offsetof(EscapeLane, cim)),
          [zreB] "i"(B + offsetof(EscapeLane, zre)), [zimB] "i"(B + offsetof(EscapeLane, zim)),
          [sreB] "i"(B + offsetof(EscapeLane, savedRe)),
          [simB] "i"(B + offsetof(EscapeLane, savedIm)),
          [creB] "i"(B + offsetof(EscapeLane, cre)), [cimB] "i"(B + offsetof(EscapeLane, cim))
        : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    lanes[0].n = nA;
    lanes[0].nextSave = saveA;
    lanes[1].n = nB;
    lanes[1].nextSave = saveB;
    return (events & 7u) | ((events >> 3) << kLaneEventBits);
}

#else

// The same steps in C++, one lane after the other.
unsigned StepLane(EscapeLane& l, int limit)
{
    const Extended m = l.zre * l.zre + l.zim * l.zim;
    const Extended re = (l.zre * l.zre - l.zim * l.zim) + l.cre;
    l.zim = (l.zre * 2) * l.zim + l.cim;
    l.zre = re;
    ++l.n;
    unsigned events = 0;
    if (m >= kEscapeBound)
        events |= kLaneEscaped;
    if (l.n == limit)
        events |= kLaneLimit;
    if (l.zre == l.savedRe && l.zim == l.savedIm)
        events |= kLaneRepeated;
    if (l.n == l.nextSave) {
        l.savedRe = l.zre;
        l.savedIm = l.zim;
        l.nextSave *= 2;
    }
    return events;
}

unsigned AdvanceTwo(EscapeLane* lanes, int limit)
{
    for (;;) {
        const unsigned a = StepLane(lanes[0], limit);
        const unsigned b = StepLane(lanes[1], limit);
        if (a | b)
            return a | (b << kLaneEventBits);
    }
}

#endif

}  // namespace

unsigned AdvanceLanes(EscapeLane* lanes, int limit)
{
    return AdvanceTwo(lanes, limit);
}

}  // namespace kestrane
