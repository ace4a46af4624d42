// When a render that holds the window may send a frame: times given as values, no clock.
#include <gtest/gtest.h>

#include <chrono>

#include "toolkit/FramePacer.h"

namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

struct Case {
    const char* what;
    bool began;          // new work began at t0 (the gauge went back to 0)
    bool shown;          // a frame went out at t0 + shownAt
    int shownAt;
    int askedAt;         // the frame asked for at t0 + askedAt
    bool due;
};

TEST(FramePacer, FirstFrameOfNewWorkWaitsThenFramesKeepTheirInterval)
{
    const Case cases[] = {
        {"a pacer that never showed a frame lets one out at once", false, false, 0, 0, true},
        {"new work: no frame within the first tenth of a second", true, false, 0, 0, false},
        {"new work: still none just before it", true, false, 0, 99, false},
        {"new work: the first frame at a tenth of a second", true, false, 0, 100, true},
        {"after a frame, none within the interval", true, true, 100, 132, false},
        {"after a frame, the next at the interval", true, true, 100, 133, true},
        {"a frame shown without new work keeps the interval", false, true, 0, 20, false},
        {"and lets the next out after it", false, true, 0, 33, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Clock::time_point t0 = Clock::now();
        FramePacer pacer;
        if (c.began)
            pacer.Began(t0);
        if (c.shown)
            pacer.Shown(t0 + milliseconds(c.shownAt));
        EXPECT_EQ(pacer.Due(t0 + milliseconds(c.askedAt)), c.due);
    }
}

// Work that starts again soon after a frame waits the longer of the two.
TEST(FramePacer, NewWorkRightAfterAFrameWaitsTheFirstFrameDelay)
{
    const Clock::time_point t0 = Clock::now();
    FramePacer pacer;
    pacer.Shown(t0);
    pacer.Began(t0 + milliseconds(10));
    EXPECT_FALSE(pacer.Due(t0 + milliseconds(50)));
    EXPECT_FALSE(pacer.Due(t0 + milliseconds(109)));
    EXPECT_TRUE(pacer.Due(t0 + milliseconds(110)));
}

}  // namespace
