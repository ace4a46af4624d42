// The window on a real X server that switches modes (Xorg on the dummy driver): applying a
// mode from the panel switches the screen, the window and its pictures follow, and the
// start-up size comes back when the window closes or the program is ended.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "tests/support/harness/Probe.h"
#include "tests/support/harness/ProcessEnd.h"
#include "tests/support/harness/XorgDummyDisplay.h"
#include "tests/support/harness/XorgSuite.h"

namespace {

using harness::Probe;
using harness::XorgSuite;
using harness::ProcessEnd;
using harness::XorgDummyDisplay;

struct Ending {
    const char* name;
    int signal;  // 0: the line "close"
    bool bySignal;
    int code;
    bool duringRender = false;  // the signal comes while a long render holds the window
    bool duringCall = false;    // the signal comes while the window's thread is in a long library call
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

// What the window probe says once it has switched.
struct Switched {
    int guardPid = 0;
    unsigned long window = 0;
    int sideBefore = 0;
    int sideAfter = 0;
    int gridColumns = 0;
};

testing::AssertionResult ReadSwitched(Probe& probe, Switched& s)
{
    const std::string line = probe.ReadLine();
    if (std::sscanf(line.c_str(), "switched %d %lu %d %d %d", &s.guardPid, &s.window, &s.sideBefore, &s.sideAfter,
                    &s.gridColumns) == 5)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the probe said: " << line;
}

class XorgPanel : public XorgSuite<testing::TestWithParam<Ending>> {};

TEST_P(XorgPanel, WindowFollowsTheSwitchAndTheStartUpSizeComesBack)
{
    const Ending& ending = GetParam();
    Probe probe(KESTRANE_PROBE, {"switch", "800 X 600"}, server_->Name());
    ASSERT_TRUE(probe.Started());
    Switched switched;
    ASSERT_TRUE(ReadSwitched(probe, switched));
    const auto [guardPid, window, sideBefore, sideAfter, gridColumns] = switched;
    ProcessEnd guardEnd(guardPid);

    EXPECT_EQ(server_->Size(), QSize(800, 600));
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(server_->WindowGeometry(window, x, y, width, height));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(QSize(width, height), QSize(800, 600));
    // The pictures were laid out and rendered again for the smaller screen.
    EXPECT_LT(sideAfter, sideBefore);
    EXPECT_EQ(gridColumns, sideAfter + 1);

    if (ending.duringRender) {
        ASSERT_TRUE(probe.Send("render"));
        ASSERT_EQ(probe.ReadLine(), "rendering\n");
        // The render would take minutes: the program ends between two of its columns, long
        // before the bound, with the display put back.
        probe.Signal(ending.signal);
        int status = 0;
        ASSERT_TRUE(probe.WaitWithin(5000, status)) << "the program was still rendering 5 s after SIGTERM";
        EXPECT_EQ(probe.ReadLine(), "interrupted\n");
        ExpectEndedAndRestored(status, ending.bySignal, ending.code, guardPid, guardEnd);
        return;
    } else if (ending.duringCall) {
        ASSERT_TRUE(probe.Send("hold"));
        ASSERT_EQ(probe.ReadLine(), "holding\n");
        // The window's thread cannot take the signal up: the program ends from beside it, with
        // the signal's status, and its guard puts the display back. Half a second is the aim;
        // only past 5 s does this fail, so a busy machine does not.
        probe.Signal(ending.signal);
        int status = 0;
        ASSERT_TRUE(probe.WaitWithin(5000, status)) << "the program was still running 5 s after SIGTERM";
        ExpectEndedAndRestored(status, ending.bySignal, ending.code, guardPid, guardEnd);
        return;
    } else if (ending.signal != 0) {
        probe.Signal(ending.signal);
    } else {
        ASSERT_TRUE(probe.Send("close"));
    }
    ExpectEndedAndRestored(probe.Wait(), ending.bySignal, ending.code, guardPid, guardEnd);
}

INSTANTIATE_TEST_SUITE_P(Endings, XorgPanel,
                         testing::Values(Ending{"window_closed", 0, false, 0},
                                         Ending{"sigterm", SIGTERM, false, 128 + SIGTERM},
                                         Ending{"sigkill", SIGKILL, true, SIGKILL},
                                         Ending{"sigterm_during_render", SIGTERM, false, 128 + SIGTERM, true},
                                         Ending{"sigterm_in_library_call", SIGTERM, false, 128 + SIGTERM, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 16:9 screen's own mode is not a standard one: the list offers it too, and the user gets
// the screen back after a switch without closing the program; closing then changes nothing
// more than the switch back did. (1360 x 768: the dummy driver takes widths in steps of 8, so
// it has no 1366 x 768.)
TEST(XorgLaptop, SwitchesToAStandardModeAndBackToTheScreensOwn)
{
    XorgDummyDisplay server({"1360x768", "1024x768", "800x600"});
    if (!server.Ok())
        GTEST_SKIP() << server.Failure();
    ASSERT_EQ(server.Size(), QSize(1360, 768));
    Probe probe(KESTRANE_PROBE, {"switch", "1024 X 768", "1360 X 768"}, server.Name());
    ASSERT_TRUE(probe.Started());
    Switched switched;
    ASSERT_TRUE(ReadSwitched(probe, switched));
    const auto [guardPid, window, sideBefore, sideAfter, gridColumns] = switched;
    ProcessEnd guardEnd(guardPid);

    EXPECT_EQ(server.Size(), QSize(1360, 768));
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(server.WindowGeometry(window, x, y, width, height));
    // The room's height, the width that height can use, centred, as at start-up.
    EXPECT_EQ(y, 0);
    EXPECT_EQ(height, 768);
    EXPECT_LE(std::abs(2 * x + width - 1360), 1) << x << " " << width;
    EXPECT_EQ(sideAfter, sideBefore);
    EXPECT_EQ(gridColumns, sideAfter + 1);

    ASSERT_TRUE(probe.Send("close"));
    const int status = probe.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    if (guardPid > 0) {
        EXPECT_TRUE(guardEnd.Wait()) << "the guard process did not end";
    }
    EXPECT_EQ(server.Size(), QSize(1360, 768));
}

} // namespace
