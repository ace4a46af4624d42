// The mode catalogue over a display the test controls: which standard modes it keeps, what
// GetMode answers, and that the user's display comes back exactly once per switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/restore/DisplayRestorer.h"
#include "display/service/Resolution.h"
#include "tests/support/FakeDisplay.h"

namespace {

using Mode = TResol::Mode;
using Sizes = std::set<std::pair<int, int>>;

const Sizes AllEight = {{640, 480}, {800, 600}, {960, 720}, {1024, 768},
                        {1152, 864}, {1280, 720}, {1280, 960}, {1280, 1024}};

struct CatalogueCase {
    const char* name;
    Sizes accepted;
    std::vector<Mode> modes;
};

class Catalogue : public testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogue, KeepsAcceptedStandardModesInTableOrder)
{
    const CatalogueCase& c = GetParam();
    FakeDisplay display(QSize(1024, 768), c.accepted);
    TResol resol(display);

    EXPECT_EQ(resol.Modes, c.modes);
    const int count = int(c.modes.size());
    EXPECT_EQ(resol.ModeCount, count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(resol.GetMode(uint8_t(i)), c.modes[size_t(i)]) << "index " << i;
    // 9 is how callers ask for the count; any larger index answers the same.
    EXPECT_EQ(resol.GetMode(9), Mode(count, count));
    EXPECT_EQ(resol.GetMode(255), Mode(count, count));
    // An index up to 8 that names no entry gets the same fixed answer.
    EXPECT_EQ(resol.GetMode(uint8_t(count)), Mode(count, count));

    EXPECT_EQ(resol.SavedMode.PelsWidth, 1024u);
    EXPECT_EQ(resol.SavedMode.PelsHeight, 768u);
    EXPECT_EQ(resol.SavedMode.BitsPerPel, 16u);
    EXPECT_EQ(resol.SavedMode.Fields, 0x1C0000u);
    // Probing changes nothing.
    EXPECT_TRUE(display.switches.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Displays, Catalogue,
    testing::Values(
        CatalogueCase{"all_eight", AllEight,
                      {{640, 480}, {800, 600}, {960, 720}, {1024, 768},
                       {1152, 864}, {1280, 720}, {1280, 960}, {1280, 1024}}},
        // A size outside the table is not offered, whatever the display accepts, unless the
        // screen starts at it (below).
        CatalogueCase{"two", {{1024, 768}, {1366, 768}, {800, 600}}, {{800, 600}, {1024, 768}}},
        CatalogueCase{"none", {{1366, 768}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct StartUpCase {
    const char* name;
    QSize screen;
    Sizes accepted;
    std::vector<Mode> modes;
};

class StartUpMode : public testing::TestWithParam<StartUpCase> {};

// A start-up size outside the table is offered too, in its place by size, when the display
// accepts it; a switch to it is like any other.
TEST_P(StartUpMode, JoinsTheStandardModesInOrderOfSize)
{
    const StartUpCase& c = GetParam();
    FakeDisplay display(c.screen, c.accepted);
    TResol resol(display);

    EXPECT_EQ(resol.Modes, c.modes);
    const int count = int(c.modes.size());
    ASSERT_EQ(resol.ModeCount, count);
    ASSERT_LE(count, 9);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(resol.GetMode(uint8_t(i)), c.modes[size_t(i)]) << "index " << i;
    EXPECT_EQ(resol.GetMode(9), Mode(count, count));
    EXPECT_EQ(resol.SavedMode.PelsWidth, uint32_t(c.screen.width()));
    EXPECT_EQ(resol.SavedMode.PelsHeight, uint32_t(c.screen.height()));
    EXPECT_TRUE(display.switches.empty());

    // Away to the first mode and back to the start-up size through the list.
    const auto own = std::find(c.modes.begin(), c.modes.end(), Mode(c.screen.width(), c.screen.height()));
    if (own == c.modes.end() || c.modes.size() < 2)
        return;
    const int away = own == c.modes.begin() ? 1 : 0;
    EXPECT_EQ(resol.SetMode(uint8_t(away)), 0);
    EXPECT_EQ(resol.SetMode(uint8_t(own - c.modes.begin())), 0);
    EXPECT_EQ(display.ScreenSize(), c.screen);
    EXPECT_EQ(display.switches, (std::vector<std::pair<int, int>>{c.modes[size_t(away)], *own}));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StartUpMode,
    testing::Values(
        // A 16:9 laptop: the largest, last.
        StartUpCase{"laptop_1366x768",
                    {1366, 768},
                    [] {
                        Sizes s = AllEight;
                        s.insert({1366, 768});
                        return s;
                    }(),
                    {{640, 480}, {800, 600}, {960, 720}, {1024, 768},
                     {1152, 864}, {1280, 720}, {1280, 960}, {1280, 1024}, {1366, 768}}},
        // Among the 1280-wide modes by its height.
        StartUpCase{"wide_1280x800",
                    {1280, 800},
                    {{800, 600}, {1280, 720}, {1280, 800}, {1280, 1024}},
                    {{800, 600}, {1280, 720}, {1280, 800}, {1280, 1024}}},
        // Smaller than every standard mode the display accepts: first.
        StartUpCase{"netbook_1024x600",
                    {1024, 600},
                    {{1024, 600}, {1024, 768}, {1280, 1024}},
                    {{1024, 600}, {1024, 768}, {1280, 1024}}},
        // A standard start-up size is listed once, in the table's place, or not at all when
        // the display refuses it.
        StartUpCase{"standard_1024x768", {1024, 768}, {{800, 600}, {1024, 768}}, {{800, 600}, {1024, 768}}},
        StartUpCase{"standard_refused", {1024, 768}, {{800, 600}}, {{800, 600}}},
        // A size the display cannot be set to (a session without mode switching) is not offered.
        StartUpCase{"own_size_refused", {1366, 768}, {{800, 600}, {1024, 768}}, {{800, 600}, {1024, 768}}},
        StartUpCase{"nothing_switchable", {1920, 1080}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes every switch and every word to the restorer into one log, so the order shows.
struct Log {
    std::vector<std::string> lines;
};

class LoggingDisplay : public FakeDisplay {
public:
    LoggingDisplay(Log& log, QSize screen) : FakeDisplay(screen, AllEight), log_(log) {}
    int SetMode(int w, int h) override
    {
        log_.lines.push_back("set " + std::to_string(w) + "x" + std::to_string(h));
        return FakeDisplay::SetMode(w, h);
    }
    int RestoreMode() override
    {
        log_.lines.push_back("restore");
        return FakeDisplay::RestoreMode();
    }
    std::string RestoreTicket() override { return "ticket"; }

private:
    Log& log_;
};

class LoggingRestorer : public DisplayRestorer {
public:
    explicit LoggingRestorer(Log& log) : log_(log) {}
    void Arm(const std::string& ticket) override { log_.lines.push_back("arm " + ticket); }
    void Disarm() override { log_.lines.push_back("disarm"); }

private:
    Log& log_;
};

struct RestoreCase {
    const char* name;
    // S<i>: SetMode(i); U<i>: SetMode(i) on a display that accepts it and keeps its size;
    // R: RestoreMode. The catalogue is destroyed after the last step.
    std::vector<std::string> steps;
    std::vector<std::string> log;
};

class Restore : public testing::TestWithParam<RestoreCase> {};

TEST_P(Restore, UsersDisplayComesBackOncePerSwitchAndOnlyAfterOne)
{
    const RestoreCase& c = GetParam();
    Log log;
    LoggingDisplay display(log, QSize(1024, 768));
    {
        TResol resol(display);
        resol.SetRestorer(std::make_unique<LoggingRestorer>(log));
        for (const std::string& step : c.steps) {
            if (step == "R") {
                resol.RestoreMode();
            } else {
                const int index = std::stoi(step.substr(1));
                display.showsSwitches = step[0] != 'U';
                const int result = resol.SetMode(uint8_t(index));
                display.showsSwitches = true;
                EXPECT_EQ(result == 0, step[0] == 'S' && index < resol.ModeCount) << step;
            }
        }
    }
    EXPECT_EQ(log.lines, c.log);
    EXPECT_EQ(display.ScreenSize(), QSize(1024, 768));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Restore,
    testing::Values(
        // Closing without a switch changes nothing: what the display shows is the user's own, or
        // another run's switch.
        RestoreCase{"nothing_switched", {}, {}},
        RestoreCase{"switch_then_close", {"S1"}, {"arm ticket", "set 800x600", "restore", "disarm"}},
        RestoreCase{"restore_twice_then_close", {"S1", "R", "R"}, {"arm ticket", "set 800x600", "restore", "disarm"}},
        RestoreCase{"switch_after_restore",
                    {"S1", "R", "S0"},
                    {"arm ticket", "set 800x600", "restore", "disarm", "arm ticket", "set 640x480", "restore",
                     "disarm"}},
        RestoreCase{"two_switches", {"S1", "S7"},
                    {"arm ticket", "set 800x600", "arm ticket", "set 1280x1024", "restore", "disarm"}},
        // An index that names no mode switches nothing and arms nothing.
        RestoreCase{"no_such_mode", {"S8", "S255"}, {}},
        // A switch the screen does not show leaves nothing to put back: the display leaves
        // its record at once and the restorer stands down.
        RestoreCase{"switch_not_shown", {"U1"}, {"arm ticket", "set 800x600", "restore", "disarm"}},
        // ... unless an earlier switch is still to be undone, which the end then does.
        RestoreCase{"not_shown_after_a_switch", {"S1", "U7"},
                    {"arm ticket", "set 800x600", "arm ticket", "set 1280x1024", "restore", "disarm"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
