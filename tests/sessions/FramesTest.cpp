// What a render sends to the screen in a real window: on an X server and on Wayland
// compositors (weston, GNOME's mutter) that the test starts, at the normal and at twice the
// scale. The gauge goes to
// the screen at most once for each percent of a handler's renders, and the window paints and
// flushes no more often than that, however many columns the renders have: no column waits
// for the display. Counted from the program's side; nothing here is timed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/harness/Probe.h"
#include "tests/support/harness/TestDisplay.h"

namespace {

using harness::TestDisplay;

struct Room {
    const char* name;
    TestDisplay::Room display;
};

void PrintTo(const Room& room, std::ostream* out)
{
    *out << room.name;
}

struct Done {
    double ms = 0;
    int gaugePaints = 0;
    int syncs = 0;
    int columns = 0;
    int stalls = 0;
};

class Frames : public testing::TestWithParam<Room> {};

TEST_P(Frames, RendersShowTheirProgressWithoutWaitingOnEachColumn)
{
    const Room& room = GetParam();
    const auto display = TestDisplay::Start(room.display);
    if (!display->Ok())
        GTEST_SKIP() << display->Failure();

    harness::Probe probe(KESTRANE_PROBE, {"frames"}, display->Environment());
    ASSERT_TRUE(probe.Started());
    int mandel = 0;
    int julia = 0;
    const std::string ready = probe.ReadLine();
    ASSERT_EQ(std::sscanf(ready.c_str(), "ready %d %d", &mandel, &julia), 2) << "the probe said: " << ready;
    // At twice the scale the pictures are computed at the screen's own pixels.
    EXPECT_GT(mandel, 300 * room.display.scale);

    for (const char* command : {"colours 1024", "colours 32", "julia"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(probe.Send(command));
        const std::string line = probe.ReadLine();
        std::printf("%s %s: %s", room.name, command, line.c_str());
        Done d;
        ASSERT_EQ(std::sscanf(line.c_str(), "done %lf %d %d %d %d", &d.ms, &d.gaugePaints, &d.syncs, &d.columns,
                              &d.stalls),
                  5)
            << "the probe said: " << line;
        // One frame for each percent at most; a column change that leaves the percentage as it
        // was sends nothing. The window flushes only with the gauge's frames.
        EXPECT_LE(d.gaugePaints, 101);
        // The clicked control shows its press at once, as Qt's buttons do.
        EXPECT_LE(d.syncs, d.gaugePaints + 2);
        EXPECT_LT(d.syncs * 5, d.columns) << "the window flushed for many of the columns";
        // Qt's Wayland backing store never ran out of buffers and waited for the compositor.
        EXPECT_EQ(d.stalls, 0);
    }
    ASSERT_TRUE(probe.Send("quit"));
    int status = 0;
    EXPECT_TRUE(probe.WaitWithin(30000, status));
}

INSTANTIATE_TEST_SUITE_P(Rooms, Frames,
                         testing::Values(Room{"x11_1366x768", {TestDisplay::Kind::Xvfb, 1366, 768, 1}},
                                         Room{"x11_2732x1536_scale2", {TestDisplay::Kind::Xvfb, 2732, 1536, 2}},
                                         Room{"weston_1366x768", {TestDisplay::Kind::Weston, 1366, 768, 1}},
                                         Room{"weston_2732x1536_scale2", {TestDisplay::Kind::Weston, 2732, 1536, 2}},
                                         Room{"mutter_1920x1080", {TestDisplay::Kind::Mutter, 1920, 1080, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
