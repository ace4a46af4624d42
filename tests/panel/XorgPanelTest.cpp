// The window on a real X server that switches modes (Xorg on the dummy driver): applying a
// mode from the panel switches the screen, the window and its pictures follow, and the
// start-up size comes back when the window closes or the program is ended.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "XorgHarness.h"

namespace {

using xorgtest::Probe;
using xorgtest::XorgSuite;
using xorgtest::ProcessEnd;

struct Ending {
    const char* name;
    int signal;  // 0: the line "close"
    bool bySignal;
    int code;
    bool duringRender = false;  // the signal comes while a long render holds the window
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class XorgPanel : public XorgSuite<testing::TestWithParam<Ending>> {};

TEST_P(XorgPanel, WindowFollowsTheSwitchAndTheStartUpSizeComesBack)
{
    const Ending& ending = GetParam();
    Probe probe(WINDOW_PROBE, {"800 X 600"}, server_->Name());
    ASSERT_TRUE(probe.Started());
    const std::string line = probe.ReadLine();
    int guardPid = 0;
    unsigned long window = 0;
    int sideBefore = 0;
    int sideAfter = 0;
    int gridColumns = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "switched %d %lu %d %d %d", &guardPid, &window, &sideBefore, &sideAfter,
                          &gridColumns),
              5)
        << "the probe said: " << line;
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
                                         Ending{"sigterm_during_render", SIGTERM, false, 128 + SIGTERM, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
