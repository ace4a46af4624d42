#include "core/EscapeLanes.h"

#include <cstddef>
#include <cstdint>

namespace kestrane {

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// The state of one lane while its orbit runs.
struct EscapeLane {
    Extended zre = 0;
    Extended zim = 0;
    Extended savedRe = 0;  // the saved state of the repeat test
    Extended savedIm = 0;
    double cre = 0;
    double cim = 0;
    int row = 0;
    int step = 0;      // the steps taken, none of which ended the orbit
    int nextSave = 1;  // the step at which the state is saved next
};

// Two lanes and the orbits waiting for them.
struct LanePair {
    EscapeLane lane[2];
    const OrbitStart* starts = nullptr;
    int* counts = nullptr;
    int rows = 0;
    int next = 0;  // the next orbit to enter a lane
};

// A lane that is idle, having found no orbit left to take, ends the run; RunLanes returns
// which lane that was.
enum : unsigned { kIdleA = 1, kIdleB = 2 };

// The arithmetic of one step of one lane, with the lane's state on the stack above the other
// lane's: the state is [zre, zim, s], s being the lane's saved re or the bound, and the
// other lane's three values follow, six in all. Leaves [m, zim', zre', s] and the other
// lane's values. L is the offset of the lane's fields past lane A's ("" or "+%c[lb]").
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
#define KESTRANE_UPPER_ARITH(L)                                                               \
    "fld %%st(0)\n\t"                   /* zre zre zim s               */                     \
    "fadd %%st(0), %%st\n\t"            /* 2zre zre zim s              */                     \
    "fmul %%st(2), %%st\n\t"            /* 2zre*zim zre zim s          */                     \
    "faddl %c[cim]" L "(%[p])\n\t"      /* zim' zre zim s              */                     \
    "fxch %%st(1)\n\t"                  /* zre zim' zim s              */                     \
    "fmul %%st(0), %%st\n\t"            /* zre2 zim' zim s             */                     \
    "fxch %%st(2)\n\t"                  /* zim zim' zre2 s             */                     \
    "fmul %%st(0), %%st\n\t"            /* zim2 zim' zre2 s            */                     \
    "fld %%st(2)\n\t"                   /* zre2 zim2 zim' zre2 s       */                     \
    "fsub %%st(1), %%st\n\t"            /* zre2-zim2 zim2 zim' zre2 s  */                     \
    "faddl %c[cre]" L "(%[p])\n\t"      /* zre' zim2 zim' zre2 s       */                     \
    "fxch %%st(3)\n\t"                  /* zre2 zim2 zim' zre' s       */                     \
    "faddp %%st, %%st(1)\n\t"           /* m zim' zre' s               */

// The same step for the lane below: stack [a0 a1 a2 zre zim s], the upper lane's three
// values left as they are. The same rounded operations in the same order.
#define KESTRANE_LOWER_ARITH(L)                                                               \
    "fld %%st(3)\n\t"                   /* zre a.. zre zim s           */                     \
    "fadd %%st(0), %%st\n\t"            /* 2zre a.. zre zim s          */                     \
    "fmul %%st(5), %%st\n\t"            /* 2zre*zim a.. zre zim s      */                     \
    "faddl %c[cim]" L "(%[p])\n\t"      /* zim' a.. zre zim s          */                     \
    "fxch %%st(5)\n\t"                  /* zim a.. zre zim' s          */                     \
    "fmul %%st(0), %%st\n\t"            /* zim2 a.. zre zim' s         */                     \
    "fxch %%st(4)\n\t"                  /* zre a.. zim2 zim' s         */                     \
    "fmul %%st(0), %%st\n\t"            /* zre2 a.. zim2 zim' s        */                     \
    "fld %%st(0)\n\t"                   /* zre2 zre2 a.. zim2 zim' s   */                     \
    "fsub %%st(5), %%st\n\t"            /* zre2-zim2 zre2 a.. zim2 zim' s */                  \
    "faddl %c[cre]" L "(%[p])\n\t"      /* zre' zre2 a.. zim2 zim' s   */                     \
    "fxch %%st(5)\n\t"                  /* zim2 zre2 a.. zre' zim' s   */                     \
    "faddp %%st, %%st(1)\n\t"           /* m a.. zre' zim' s           */

// The bound test of either lane, on the stack [m ...]: compares m with the bound loaded from
// memory, pops m and leaves the stack as it was before m. The bound test is m >= bound (a
// float; 10000 is exact) read off the carry flag of an ordered compare, and stays in the
// flags while the x87 unit goes on (its operations leave them alone); a NaN sets the carry
// and does not count as escaped, as in C++.
#define KESTRANE_BOUND_FROM_MEMORY                                                            \
    "flds %[bound]\n\t"                 /* B m ...                     */                     \
    "fxch %%st(1)\n\t"                  /* m B ...                     */                     \
    "fcomip %%st(1), %%st\n\t"          /* B ...                       */                     \
    "fstp %%st(0)\n\t"                  /* ...                         */

// The next step at which a lane's state is saved, from the current one in register S
// (see EscapeCountFast): twice as far up to 64, an eighth further on plus one from there.
#define KESTRANE_NEXT_SAVE(S)                                                                 \
    "movl %[" S "], %k[s1]\n\t"                                                               \
    "shrl $3, %k[s1]\n\t"                                                                     \
    "leal 1(%q[" S "], %q[s1]), %k[s1]\n\t"                                                   \
    "leal (%q[" S "], %q[" S "]), %k[s3]\n\t"                                                 \
    "cmpl $64, %[" S "]\n\t"                                                                  \
    "cmovbl %k[s3], %k[s1]\n\t"                                                               \
    "movl %k[s1], %[" S "]\n\t"

// A lane whose orbit ended writes the count in s1 into its row ...
#define KESTRANE_LANE_WRITE(L)                                                                \
    "movslq %c[row]" L "(%[p]), %[s2]\n\t"                                                    \
    "movq %c[counts](%[p]), %[s3]\n\t"                                                        \
    "movl %k[s1], (%[s3],%[s2],4)\n\t"

// ... and takes the next orbit, or goes idle and ends the run. Each of the lane's three stack
// values is replaced by pushing the new one and storing it over the old, which the push has
// moved one place down to st(K1), st(K2), st(K3). The saved state starts as the starting
// point.
#define KESTRANE_LANE_REFILL(L, R, IDLE, K1, K2, K3)                                          \
    "movl %c[next](%[p]), %k[s2]\n\t"                                                         \
    "cmpl %c[rows](%[p]), %k[s2]\n\t"                                                         \
    "jl 2f\n\t"                                                                               \
    "movl $" IDLE ", %[idle]\n\t"                                                             \
    "jmp 9f\n"                                                                                \
    "2:\n\t"                                                                                  \
    "movl %k[s2], %c[row]" L "(%[p])\n\t"                                                     \
    "incl %c[next](%[p])\n\t"                                                                 \
    "movslq %k[s2], %[s2]\n\t"                                                                \
    "imulq $48, %[s2], %[s2]\n\t"                                                             \
    "addq %c[starts](%[p]), %[s2]\n\t"                                                        \
    "fldt 0(%[s2])\n\t"                                                                       \
    "fstp %%st(" K1 ")\n\t"                                                                   \
    "fldt 16(%[s2])\n\t"                                                                      \
    "fstp %%st(" K2 ")\n\t"                                                                   \
    "fldt 0(%[s2])\n\t"                                                                       \
    "fstp %%st(" K3 ")\n\t"                                                                   \
    "movq 16(%[s2]), %[s1]\n\t"                                                               \
    "movq %[s1], %c[sim]" L "(%[p])\n\t"                                                      \
    "movq 24(%[s2]), %[s1]\n\t"                                                               \
    "movq %[s1], %c[sim]" L "+8(%[p])\n\t"                                                    \
    "movq 32(%[s2]), %[s1]\n\t"                                                               \
    "movq %[s1], %c[cre]" L "(%[p])\n\t"                                                      \
    "movq 40(%[s2]), %[s1]\n\t"                                                               \
    "movq %[s1], %c[cim]" L "(%[p])\n\t"                                                      \
    "xorl %[n" R "], %[n" R "]\n\t"                                                           \
    "movl $1, %[save" R "]\n\t"

// Runs both lanes until one of them finds no orbit left; returns which one that was.
//
// A lane's step branches out of the round at each of its endings, in the plain loop's order
// (the limit first, then the bound, then a repeat), and at the steps where it saves its
// state; otherwise the round goes on. An ending writes the count, refills the lane at once
// and goes on with the other lane, so that an ending costs one branch. With two orbits of
// different lengths side by side the predictor misses it more often than in the plain loop,
// whose neighbouring pixels share their counts: that is why low limits take the pair path.
//
// The repeat test compares the new zre with the saved one held on the stack, and only when
// those are equal the new zim with the saved one in memory (see EscapeCountFast).
unsigned RunLanes(LanePair& pair, int limit, float bound)
{
    // The code below takes an orbit's start at these places (and moves 80-bit values as
    // 16 bytes).
    static_assert(sizeof(OrbitStart) == 48 && offsetof(OrbitStart, zre) == 0
                  && offsetof(OrbitStart, zim) == 16 && offsetof(OrbitStart, cre) == 32
                  && offsetof(OrbitStart, cim) == 40 && sizeof(Extended) == 16);
    constexpr std::size_t A = offsetof(LanePair, lane);
    unsigned idle = 0;
    int nA = 0, saveA = 1, nB = 0, saveB = 1;
    std::uint64_t s1, s2, s3;
    asm volatile(
        "fldt %c[sre]+%c[lb](%[p])\n\t"
        "fldt %c[zim]+%c[lb](%[p])\n\t"
        "fldt %c[zre]+%c[lb](%[p])\n\t"
        "fldt %c[sre](%[p])\n\t"
        "fldt %c[zim](%[p])\n\t"
        "fldt %c[zre](%[p])\n"
        // Lane A: [zre zim sre | B's three].
        "5:\n\t"
        "incl %[nA]\n\t"
        KESTRANE_UPPER_ARITH("")
        KESTRANE_BOUND_FROM_MEMORY          /* zim' zre' sre | B           */
        "fxch %%st(1)\n\t"                  /* zre' zim' sre | B           */
        "jae 20f\n\t"
        "cmpl %[limit], %[nA]\n\t"
        "je 21f\n\t"
        "fucomi %%st(2), %%st\n\t"          /* zre' == saved re?           */
        "jne 13f\n\t"
        "jp 13f\n\t"
        "fldt %c[sim](%[p])\n\t"            /* saved im, zre' zim' sre     */
        "fucomip %%st(2), %%st\n\t"         /* zim' == saved im?           */
        "jne 13f\n\t"
        "jp 13f\n\t"
        "jmp 21f\n"
        "13:\n\t"
        "cmpl %[saveA], %[nA]\n\t"
        "je 22f\n"
        // Lane B: [A's three | zre zim sre].
        "11:\n\t"
        "incl %[nB]\n\t"
        KESTRANE_LOWER_ARITH("+%c[lb]")
        KESTRANE_BOUND_FROM_MEMORY          /* A | zre' zim' sre           */
        "jae 30f\n\t"
        "cmpl %[limit], %[nB]\n\t"
        "je 31f\n\t"
        "fld %%st(3)\n\t"                   /* zre' A | zre' zim' sre      */
        "fucomip %%st(6), %%st\n\t"         /* zre' == saved re?           */
        "jne 14f\n\t"
        "jp 14f\n\t"
        "fldt %c[sim]+%c[lb](%[p])\n\t"     /* saved im, A | zre' zim' sre */
        "fucomip %%st(5), %%st\n\t"         /* zim' == saved im?           */
        "jne 14f\n\t"
        "jp 14f\n\t"
        "jmp 31f\n"
        "14:\n\t"
        "cmpl %[saveB], %[nB]\n\t"
        "je 32f\n\t"
        "jmp 5b\n"
        // A's orbit reached the bound (its count unless the limit came with it) ...
        "20:\n\t"
        "movl %[nA], %k[s1]\n\t"
        "cmpl %[limit], %[nA]\n\t"
        "jne 23f\n"
        // ... or the limit, or repeated: 0.
        "21:\n\t"
        "xorl %k[s1], %k[s1]\n"
        "23:\n\t"
        KESTRANE_LANE_WRITE("")
        KESTRANE_LANE_REFILL("", "A", "1", "1", "2", "3")
        "jmp 11b\n"
        // A saves its state.
        "22:\n\t"
        "fld %%st(0)\n\t"                   /* zre' zre' zim' sre          */
        "fstp %%st(3)\n\t"                  /* zre' zim' zre'              */
        "fld %%st(1)\n\t"
        "fstpt %c[sim](%[p])\n\t"
        KESTRANE_NEXT_SAVE("saveA")
        "jmp 11b\n"
        // The same endings for B.
        "30:\n\t"
        "movl %[nB], %k[s1]\n\t"
        "cmpl %[limit], %[nB]\n\t"
        "jne 33f\n"
        "31:\n\t"
        "xorl %k[s1], %k[s1]\n"
        "33:\n\t"
        KESTRANE_LANE_WRITE("+%c[lb]")
        KESTRANE_LANE_REFILL("+%c[lb]", "B", "2", "4", "5", "6")
        "jmp 5b\n"
        "32:\n\t"
        "fld %%st(3)\n\t"                   /* zre' A | zre' zim' sre      */
        "fstp %%st(6)\n\t"                  /* A | zre' zim' zre'          */
        "fld %%st(4)\n\t"
        "fstpt %c[sim]+%c[lb](%[p])\n\t"
        KESTRANE_NEXT_SAVE("saveB")
        "jmp 5b\n"
        "9:\n\t"
        "fstpt %c[zre](%[p])\n\t"
        "fstpt %c[zim](%[p])\n\t"
        "fstpt %c[sre](%[p])\n\t"
        "fstpt %c[zre]+%c[lb](%[p])\n\t"
        "fstpt %c[zim]+%c[lb](%[p])\n\t"
        "fstpt %c[sre]+%c[lb](%[p])\n\t"
        : [idle] "+r"(idle), [nA] "+r"(nA), [saveA] "+r"(saveA), [nB] "+r"(nB),
          [saveB] "+r"(saveB), [s1] "=&r"(s1), [s2] "=&r"(s2), [s3] "=&r"(s3)
        : [p] "r"(&pair), [limit] "r"(limit), [bound] "m"(bound),
          [zre] "i"(A + offsetof(EscapeLane, zre)), [zim] "i"(A + offsetof(EscapeLane, zim)),
          [sre] "i"(A + offsetof(EscapeLane, savedRe)), [sim] "i"(A + offsetof(EscapeLane, savedIm)),
          [cre] "i"(A + offsetof(EscapeLane, cre)), [cim] "i"(A + offsetof(EscapeLane, cim)),
          [row] "i"(A + offsetof(EscapeLane, row)), [lb] "i"(sizeof(EscapeLane)),
          [starts] "i"(offsetof(LanePair, starts)), [counts] "i"(offsetof(LanePair, counts)),
          [rows] "i"(offsetof(LanePair, rows)), [next] "i"(offsetof(LanePair, next))
        : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
    pair.lane[0].step = nA;
    pair.lane[0].nextSave = saveA;
    pair.lane[1].step = nB;
    pair.lane[1].nextSave = saveB;
    return idle;
}

// The lanes of one pair: two neighbouring orbits in rows y and y + 1, started together and
// stepped in lockstep until the first of them ends; the other then steps on alone, in the
// place it has, while the ended lane's values lie untouched. Their constants are read from
// the starts themselves, 48 bytes apart. Both lanes take step n in a round; each branches
// out as soon as its bound test passes (x87 operations leave the flags of the compare as
// they are), and the limit, which comes first, is checked on the way out. So a step costs
// one compare and one branch per lane and one count for both, as in the plain loop.
#define KESTRANE_RUN_PAIR(LOAD_B, LOAD_A)                                                     \
    asm volatile(                                                                             \
        "flds %[bound]\n\t"                                                                   \
        LOAD_B                                                                                \
        "flds %[bound]\n\t"                                                                   \
        LOAD_A                                                                                \
        "1:\n\t"                                                                              \
        "incl %[n]\n\t"                                                                       \
        KESTRANE_UPPER_ARITH("")            /* m zim' zre' b | B           */                 \
        "fcomip %%st(3), %%st\n\t"                                                            \
        "fxch %%st(1)\n\t"                  /* zre' zim' b | B             */                 \
        "jae 5f\n\t"                                                                          \
        KESTRANE_LOWER_ARITH("+%c[lb]")     /* m A | zre' zim' b           */                 \
        "fcomip %%st(6), %%st\n\t"                                                            \
        "jae 6f\n\t"                                                                          \
        "cmpl %[limit], %[n]\n\t"                                                             \
        "jne 1b\n\t"                                                                          \
        "jmp 9f\n"                                                                            \
        /* A reached the bound at step n, before B took that step.                     */    \
        "5:\n\t"                                                                              \
        "cmpl %[limit], %[n]\n\t"                                                             \
        "je 9f\n\t"                                                                           \
        "movl %[n], %[countA]\n\t"                                                            \
        "jmp 4f\n"                                                                            \
        /* B reached the bound at step n, A did not.                                    */    \
        "6:\n\t"                                                                              \
        "cmpl %[limit], %[n]\n\t"                                                             \
        "je 9f\n\t"                                                                           \
        "movl %[n], %[countB]\n"                                                              \
        /* A steps on alone until its bound or the limit.                               */    \
        "2:\n\t"                                                                              \
        "incl %[n]\n\t"                                                                       \
        KESTRANE_UPPER_ARITH("")                                                              \
        "fcomip %%st(3), %%st\n\t"                                                            \
        "fxch %%st(1)\n\t"                                                                    \
        "jae 7f\n\t"                                                                          \
        "cmpl %[limit], %[n]\n\t"                                                             \
        "jne 2b\n\t"                                                                          \
        "jmp 9f\n"                                                                            \
        "7:\n\t"                                                                              \
        "cmpl %[limit], %[n]\n\t"                                                             \
        "cmovnel %[n], %[countA]\n\t"                                                         \
        "jmp 9f\n"                                                                            \
        /* B steps on alone, below A's last values, from its step n.                    */    \
        "3:\n\t"                                                                              \
        "incl %[n]\n"                                                                         \
        "4:\n\t"                                                                              \
        KESTRANE_LOWER_ARITH("+%c[lb]")                                                       \
        "fcomip %%st(6), %%st\n\t"                                                            \
        "jae 8f\n\t"                                                                          \
        "cmpl %[limit], %[n]\n\t"                                                             \
        "jne 3b\n\t"                                                                          \
        "jmp 9f\n"                                                                            \
        "8:\n\t"                                                                              \
        "cmpl %[limit], %[n]\n\t"                                                             \
        "cmovnel %[n], %[countB]\n"                                                           \
        "9:\n\t"                                                                              \
        "fstp %%st(0)\n\t"                                                                    \
        "fstp %%st(0)\n\t"                                                                    \
        "fstp %%st(0)\n\t"                                                                    \
        "fstp %%st(0)\n\t"                                                                    \
        "fstp %%st(0)\n\t"                                                                    \
        "fstp %%st(0)\n\t"                                                                    \
        : [n] "+r"(n), [countA] "+r"(countA), [countB] "+r"(countB)                          \
        : [p] "r"(start), [limit] "r"(limit), [bound] "m"(bound),                            \
          [zre] "i"(offsetof(OrbitStart, zre)), [zim] "i"(offsetof(OrbitStart, zim)),         \
          [cre] "i"(offsetof(OrbitStart, cre)), [cim] "i"(offsetof(OrbitStart, cim)),         \
          [lb] "i"(sizeof(OrbitStart)), "m"(*reinterpret_cast<const OrbitStart(*)[2]>(start)) \
        : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)")

// The counts of the orbits start[0] and start[1] (limit >= 2), into counts[0] and counts[1].
//
// Where most orbits end within a few steps, the time goes into the endings, not the steps:
// an ending is a branch that only a predictor which has seen the same count come up before
// gets right. Neighbouring pixels mostly share their count, so the plain loop's endings are
// predicted well, and so are the pair's, which ends when its later orbit does; lanes that
// take a new orbit whenever one of theirs ends mix two rhythms and are missed far more
// often. When one orbit of the pair ends first, the other finishes in a loop of its own: an
// ended orbit stepped on would grow to infinity and NaN within a few steps, which some
// processors compute at full speed and others (Intel's, by the reports we have) through
// microcode assists costing about a hundred cycles an operation; at the edge of the set the
// partner of a black pixel runs on for up to the whole limit. So the pair computes no value
// that the plain loop does not, and every value stays finite.
//
// Each lane's count is the plain loop's: n at the first step whose bound test passes, or 0
// when the limit comes first, the limit being checked first within a step. The pair does
// not look for repeated states: few orbits settle onto an exact cycle within a limit this
// low, and looking would cost a compare in every step.
//
// Orbits that start at 0 (every Mandelbrot orbit) take their first step for free: with z = 0
// every product is 0, so the step gives exactly z = c and |z|^2 = 0, which is below the
// bound (a zero's sign aside, which no count depends on; see EscapeCountFast). The loop
// then starts at that state with the step counted.
void EscapePair(const OrbitStart* start, int limit, float bound, int* counts)
{
    static_assert(sizeof(OrbitStart) == 48 && offsetof(OrbitStart, zre) == 0
                  && offsetof(OrbitStart, zim) == 16 && offsetof(OrbitStart, cre) == 32
                  && offsetof(OrbitStart, cim) == 40);
    const bool fromZero = start[0].zre == 0 && start[0].zim == 0 && start[1].zre == 0
                          && start[1].zim == 0;
    int n = fromZero ? 1 : 0;  // the last step taken
    int countA = 0, countB = 0;
    if (fromZero) {
        KESTRANE_RUN_PAIR("fldl %c[cim]+%c[lb](%[p])\n\t"
                          "fldl %c[cre]+%c[lb](%[p])\n\t",
                          "fldl %c[cim](%[p])\n\t"
                          "fldl %c[cre](%[p])\n\t");
    } else {
        KESTRANE_RUN_PAIR("fldt %c[zim]+%c[lb](%[p])\n\t"
                          "fldt %c[zre]+%c[lb](%[p])\n\t",
                          "fldt %c[zim](%[p])\n\t"
                          "fldt %c[zre](%[p])\n\t");
    }
    counts[0] = countA;
    counts[1] = countB;
}

void Begin(EscapeLane& l, const OrbitStart& s, int row)
{
    l.zre = l.savedRe = s.zre;
    l.zim = l.savedIm = s.zim;
    l.cre = s.cre;
    l.cim = s.cim;
    l.row = row;
}

}  // namespace

void EscapeOrbits(const OrbitStart* starts, int rows, int limit, float bound, int* counts)
{
    const auto alone = [&](int row) {
        const OrbitStart& s = starts[row];
        counts[row] = EscapeCountFast(s.zre, s.zim, s.cre, s.cim, limit, bound);
    };
    if (limit >= 2 && limit <= kPairsUpToLimit) {
        int y = 0;
        for (; y + 1 < rows; y += 2)
            EscapePair(starts + y, limit, bound, counts + y);
        if (y < rows)
            alone(y);
        return;
    }
    if (rows < 2 || limit < 1) {
        for (int y = 0; y < rows; ++y)
            alone(y);
        return;
    }
    LanePair pair;
    pair.starts = starts;
    pair.counts = counts;
    pair.rows = rows;
    pair.next = 2;
    Begin(pair.lane[0], starts[0], 0);
    Begin(pair.lane[1], starts[1], 1);
    const unsigned idle = RunLanes(pair, limit, bound);
    // The orbit still under way in the other lane finishes alone, from where it is.
    const EscapeLane& busy = pair.lane[idle == kIdleA ? 1 : 0];
    counts[busy.row] = EscapeCountFastFrom(busy.zre, busy.zim, busy.cre, busy.cim, limit, bound,
                                           busy.step, busy.savedRe, busy.savedIm, busy.nextSave);
}

#else

void EscapeOrbits(const OrbitStart* starts, int rows, int limit, float bound, int* counts)
{
    for (int y = 0; y < rows; ++y) {
        const OrbitStart& s = starts[y];
        counts[y] = EscapeCountFast(s.zre, s.zim, s.cre, s.cim, limit, bound);
    }
}

#endif

}  // namespace kestrane
