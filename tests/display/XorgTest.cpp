// The X backend and the exit restore against a real X server that switches modes: Xorg on
// the dummy video driver, started here through scripts/xorg-dummy. Every size is read back
// on a fresh connection of the test's own, so it is what the server itself reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "display/service/Resolution.h"
#include "display/service/XRandRDisplay.h"
#include "tests/support/harness/Probe.h"
#include "tests/support/harness/ProcessEnd.h"
#include "tests/support/harness/XorgDummyDisplay.h"
#include "tests/support/harness/XorgSuite.h"

namespace {

using Mode = TResol::Mode;
using harness::Probe;
using harness::ProcessEnd;
using harness::XorgDummyDisplay;
using harness::XorgSuite;

std::vector<Mode> OfferedStandardModes(const XorgDummyDisplay& server)
{
    const auto listed = server.OfferedSizes();
    const std::set<std::pair<int, int>> offered(listed.begin(), listed.end());
    std::vector<Mode> modes;
    for (const StandardMode& mode : StandardModes)
        if (offered.count({mode.Width, mode.Height}))
            modes.emplace_back(mode.Width, mode.Height);
    return modes;
}

struct ServerCase {
    const char* name;
    std::vector<std::string> sizes;
    Mode largest;
};

class XorgCatalogue : public testing::TestWithParam<ServerCase> {};

TEST_P(XorgCatalogue, ListsTheStandardSizesTheServerOffers)
{
    const ServerCase& c = GetParam();
    XorgDummyDisplay server(c.sizes);
    if (!server.Ok())
        GTEST_SKIP() << server.Failure();

    XRandRDisplay display(server.Name().c_str());
    ASSERT_TRUE(display.Ok());
    TResol resol(display);
    EXPECT_EQ(resol.Modes, OfferedStandardModes(server));

    // The configured sizes are among them; standard sizes larger than the largest configured
    // one cannot be, the screen being no larger.
    for (const std::string& size : c.sizes) {
        Mode mode;
        std::sscanf(size.c_str(), "%dx%d", &mode.first, &mode.second);
        EXPECT_NE(std::find(resol.Modes.begin(), resol.Modes.end(), mode), resol.Modes.end()) << size;
    }
    for (const Mode& mode : resol.Modes)
        EXPECT_TRUE(mode.first <= c.largest.first && mode.second <= c.largest.second)
            << mode.first << "x" << mode.second;
    EXPECT_EQ(QSize(int(resol.SavedMode.PelsWidth), int(resol.SavedMode.PelsHeight)), server.Size());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, XorgCatalogue,
    testing::Values(ServerCase{"standard_eight",
                               {"1024x768", "640x480", "800x600", "960x720", "1152x864", "1280x720", "1280x960",
                                "1280x1024"},
                               {1280, 1024}},
                    ServerCase{"up_to_1024x768", {"800x600", "1024x768"}, {1024, 768}}),
    [](const auto& info) { return std::string(info.param.name); });

// One server for the switching tests, started at 1024x768 with the eight standard sizes.
class Xorg : public XorgSuite<> {};

TEST_F(Xorg, EverySwitchReachesTheServerAndRestoreUndoesIt)
{
    XRandRDisplay display(server_->Name().c_str());
    ASSERT_TRUE(display.Ok());
    TResol resol(display);
    ASSERT_EQ(resol.ModeCount, 8);
    // Table order goes up and down in width and height: the screen both grows and shrinks.
    for (uint8_t i = 0; i < resol.ModeCount; ++i) {
        const Mode mode = resol.GetMode(i);
        const QSize expected(mode.first, mode.second);
        EXPECT_EQ(resol.SetMode(i), 0) << expected.width() << "x" << expected.height();
        EXPECT_EQ(server_->Size(), expected);
        EXPECT_EQ(display.ScreenSize(), expected);
    }
    resol.RestoreMode();
    EXPECT_EQ(server_->Size(), QSize(1024, 768));
    EXPECT_EQ(display.ScreenSize(), QSize(1024, 768));
    // A size the output does not offer is refused and leaves the screen alone.
    EXPECT_FALSE(display.TestMode(1366, 768));
    EXPECT_NE(display.SetMode(1366, 768), 0);
    EXPECT_EQ(server_->Size(), QSize(1024, 768));
}

struct Ending {
    const char* name;
    // Delivered to the probe: a signal, a line on its input, or the server dropping its
    // connection ("kill client").
    int signal;
    const char* command;
    // How the probe ends: exit code, or the signal that ended it.
    bool bySignal;
    int code;
};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class XorgEndings : public Xorg, public testing::WithParamInterface<Ending> {};

// The probe makes the catalogue, installs the exit restore as the program does, switches to
// 800x600 and waits to be ended.
TEST_P(XorgEndings, LeaveTheScreenAtItsStartUpSize)
{
    const Ending& ending = GetParam();
    Probe probe(KESTRANE_PROBE, {"restore", "800x600"}, server_->Name());
    ASSERT_TRUE(probe.Started());
    const std::string line = probe.ReadLine();
    int guardPid = 0;
    unsigned long windowId = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "switched %d %lu", &guardPid, &windowId), 2) << "the probe said: " << line;
    EXPECT_EQ(server_->Size(), QSize(800, 600));
    ProcessEnd guardEnd(guardPid);

    if (ending.signal != 0) {
        probe.Signal(ending.signal);
    } else if (std::string(ending.command) == "kill client") {
        server_->KillClient(windowId);
    } else {
        ASSERT_TRUE(probe.Send(ending.command));
    }

    ExpectEndedAndRestored(probe.Wait(), ending.bySignal, ending.code, guardPid, guardEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, XorgEndings,
    testing::Values(
        // Caught: restored in the event loop, then the exit a shell expects of that signal.
        Ending{"sigterm", SIGTERM, nullptr, false, 128 + SIGTERM},
        Ending{"sigint", SIGINT, nullptr, false, 128 + SIGINT},
        Ending{"sighup", SIGHUP, nullptr, false, 128 + SIGHUP},
        Ending{"close_handler", 0, "close", false, 0},
        // Not caught: the guard restores.
        Ending{"sigkill", SIGKILL, nullptr, true, SIGKILL},
        Ending{"uncaught_exception", 0, "throw", true, SIGABRT},
        Ending{"x_connection_dropped", 0, "kill client", false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
