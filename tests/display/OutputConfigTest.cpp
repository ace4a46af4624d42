// What a restore does, decided from plain values: which requests put the user's configuration
// back, including on rotated and reflected outputs, whose modes keep their own orientation
// while the screen holds them turned. Rotation is checked here because the dummy X server
// cannot rotate.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "display/restore/OutputConfig.h"

void PrintTo(const ScreenGeometry& g, std::ostream* out)
{
    *out << g.Width << "x" << g.Height << " (" << g.MmWidth << "x" << g.MmHeight << " mm)";
}

namespace {

// RandR's rotation and reflection bits.
constexpr uint32_t Normal = 1;
constexpr uint32_t Left = 2;
constexpr uint32_t Inverted = 4;
constexpr uint32_t Right = 8;
constexpr uint32_t ReflectX = 16;

constexpr uint32_t Mode1024x768 = 0x5e;
constexpr uint32_t Mode1024x768At75 = 0x64;
constexpr uint32_t Mode800x600 = 0x62;

struct OrientedCase {
    uint32_t rotation;
    QSize shown;
};

class Oriented : public testing::TestWithParam<OrientedCase> {};

TEST_P(Oriented, QuarterTurnsSwapTheSidesReflectionsDoNot)
{
    EXPECT_EQ(OrientedSize(1024, 768, GetParam().rotation), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rotations, Oriented,
                         testing::Values(OrientedCase{Normal, {1024, 768}}, OrientedCase{Left, {768, 1024}},
                                         OrientedCase{Inverted, {1024, 768}}, OrientedCase{Right, {768, 1024}},
                                         OrientedCase{Normal | ReflectX, {1024, 768}},
                                         OrientedCase{Right | ReflectX, {768, 1024}}));

OutputConfig Saved(uint32_t mode, uint32_t rotation, QSize screen, QSize mm)
{
    OutputConfig c;
    c.Output = 0x4e;
    c.Crtc = 0x3f;
    c.Mode = mode;
    c.Rotation = rotation;
    c.ModeWidth = 1024;
    c.ModeHeight = 768;
    c.ScreenWidth = screen.width();
    c.ScreenHeight = screen.height();
    c.ScreenMmWidth = mm.width();
    c.ScreenMmHeight = mm.height();
    return c;
}

struct PlanCase {
    const char* name;
    OutputConfig saved;
    CurrentState now;
    std::optional<ScreenGeometry> grow;
    bool setCrtc;
    std::optional<ScreenGeometry> final;
};

void PrintTo(const PlanCase& c, std::ostream* out)
{
    *out << c.name;
}

class Plan : public testing::TestWithParam<PlanCase> {};

TEST_P(Plan, SetsBackExactlyWhatDiffers)
{
    const PlanCase& c = GetParam();
    // The mode to set is the saved one, 1024x768 in the output's own orientation.
    const RestoreSteps steps = PlanRestore(c.saved, c.saved.Mode, QSize(1024, 768), c.now);
    EXPECT_EQ(steps.Grow, c.grow);
    EXPECT_EQ(steps.SetCrtc, c.setCrtc);
    EXPECT_EQ(steps.Final, c.final);
    EXPECT_EQ(steps.Nothing(), !c.grow && !c.setCrtc && !c.final);
}

const OutputConfig RotatedLeft = Saved(Mode1024x768, Left, {768, 1024}, {203, 270});
const OutputConfig At75 = Saved(Mode1024x768At75, Normal, {1024, 768}, {270, 203});
const OutputConfig LargeScreen = Saved(Mode1024x768, Normal, {1280, 1024}, {338, 270});
const OutputConfig Reflected = Saved(Mode1024x768, Normal | ReflectX, {1024, 768}, {270, 203});

INSTANTIATE_TEST_SUITE_P(
    Cases, Plan,
    testing::Values(
        PlanCase{"rotated_already_as_saved", RotatedLeft,
                 CurrentState{Mode1024x768, 0, 0, Left, true, {768, 1024, 203, 270}, {}}, std::nullopt, false,
                 std::nullopt},
        // After a switch to 800x600 the turned screen is 600x800; the saved mode stands
        // 768 wide again and the screen grows straight to the saved size.
        PlanCase{"rotated_after_a_switch", RotatedLeft,
                 CurrentState{Mode800x600, 0, 0, Left, true, {600, 800, 159, 211}, {}},
                 ScreenGeometry{768, 1024, 203, 270}, true, std::nullopt},
        // Someone turned it back upright: the rotation is set back, the screen passes through a
        // size that holds both orientations.
        PlanCase{"rotation_lost", RotatedLeft,
                 CurrentState{Mode1024x768, 0, 0, Normal, true, {1024, 768, 270, 203}, {}},
                 ScreenGeometry{1024, 1024, 271, 270}, true, ScreenGeometry{768, 1024, 203, 270}},
        PlanCase{"reflection_lost", Reflected,
                 CurrentState{Mode1024x768, 0, 0, Normal, true, {1024, 768, 270, 203}, {}}, std::nullopt, true,
                 std::nullopt},
        // Same size, other rate: only the mode is set.
        PlanCase{"other_rate_same_size", At75,
                 CurrentState{Mode1024x768, 0, 0, Normal, true, {1024, 768, 270, 203}, {}}, std::nullopt, true,
                 std::nullopt},
        PlanCase{"at_75hz_already", At75,
                 CurrentState{Mode1024x768At75, 0, 0, Normal, true, {1024, 768, 270, 203}, {}}, std::nullopt,
                 false, std::nullopt},
        PlanCase{"screen_larger_than_mode_untouched", LargeScreen,
                 CurrentState{Mode1024x768, 0, 0, Normal, true, {1280, 1024, 338, 270}, {}}, std::nullopt, false,
                 std::nullopt},
        PlanCase{"screen_larger_than_mode_after_a_switch", LargeScreen,
                 CurrentState{Mode800x600, 0, 0, Normal, true, {800, 600, 211, 159}, {}},
                 ScreenGeometry{1280, 1024, 338, 270}, true, std::nullopt},
        PlanCase{"only_the_screen_shrunk", LargeScreen,
                 CurrentState{Mode1024x768, 0, 0, Normal, true, {1024, 768, 270, 203}, {}}, std::nullopt, false,
                 ScreenGeometry{1280, 1024, 338, 270}},
        PlanCase{"only_the_millimetres_differ", At75,
                 CurrentState{Mode1024x768At75, 0, 0, Normal, true, {1024, 768, 260, 195}, {}}, std::nullopt,
                 false, ScreenGeometry{1024, 768, 270, 203}},
        PlanCase{"moved", At75, CurrentState{Mode1024x768At75, 100, 0, Normal, true, {1124, 768, 270, 203}, {}},
                 std::nullopt, true, ScreenGeometry{1024, 768, 270, 203}},
        // Another output lit since, beyond the saved screen: it is not cut off.
        PlanCase{"another_output_beyond", At75,
                 CurrentState{Mode800x600, 0, 0, Normal, true, {1824, 768, 481, 203}, {1824, 768}}, std::nullopt,
                 true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether a record's configuration is one the server would take: each row changes one value
// of the user's own 1024x768 at the origin on a screen of 1024x768.
TEST(ServerTakes, OnlyValuesTheServerAccepts)
{
    OutputConfig own;
    own.Mode = Mode1024x768;
    own.ModeWidth = 1024;
    own.ModeHeight = 768;
    own.ScreenWidth = 1024;
    own.ScreenHeight = 768;
    const ServerLimits plain{Normal, {64, 64}, {32767, 32767}};
    const ServerLimits turning{Normal | Left | Inverted | Right | ReflectX, {64, 64}, {8192, 8192}};
    const auto with = [&](auto change) {
        OutputConfig c = own;
        change(c);
        return c;
    };
    struct Case {
        const char* name;
        OutputConfig saved;
        ServerLimits limits;
        bool takes;
    };
    const Case cases[] = {
        {"the user's own", own, plain, true},
        {"a screen larger than the mode",
         with([](OutputConfig& c) { c.ScreenWidth = 1280; c.ScreenHeight = 1024; }), plain, true},
        {"a quarter turn the CRTC cannot do",
         with([](OutputConfig& c) { c.Rotation = Left; c.ScreenWidth = 768; c.ScreenHeight = 1024; }), plain, false},
        {"a quarter turn it can do",
         with([](OutputConfig& c) { c.Rotation = Left; c.ScreenWidth = 768; c.ScreenHeight = 1024; }), turning, true},
        {"a quarter turn on a screen that cannot hold it turned", with([](OutputConfig& c) { c.Rotation = Left; }),
         turning, false},
        {"two turns at once", with([](OutputConfig& c) { c.Rotation = Normal | Inverted; }), turning, false},
        {"no turn at all", with([](OutputConfig& c) { c.Rotation = 0; }), turning, false},
        {"a reflection the CRTC cannot do", with([](OutputConfig& c) { c.Rotation = Normal | ReflectX; }), plain, false},
        {"a reflection it can do", with([](OutputConfig& c) { c.Rotation = Normal | ReflectX; }), turning, true},
        {"a screen past the server's range", with([](OutputConfig& c) { c.ScreenWidth = c.ScreenHeight = 9000; }),
         turning, false},
        {"a screen below it", with([](OutputConfig& c) { c.ScreenWidth = 1024; c.ScreenHeight = 32; c.ModeHeight = 32; }),
         plain, false},
        {"a screen too small for the mode", with([](OutputConfig& c) { c.ScreenWidth = 800; }), plain, false},
        {"the mode placed past the screen's edge", with([](OutputConfig& c) { c.X = 100; }), plain, false},
        {"a place left of the screen", with([](OutputConfig& c) { c.X = -100; c.ScreenWidth = 1280; }), plain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServerTakes(c.saved, QSize(c.saved.ModeWidth, c.saved.ModeHeight), c.limits), c.takes);
    }
}

} // namespace
