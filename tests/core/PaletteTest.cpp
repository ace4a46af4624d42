/*
 * Checks exact channel values where the palette turns from one colour segment into the next, in
 * each of the orders 0 to 3. PaletteColor takes the count before the number of colours, both plain
 * integers, so swapped arguments would still compile. Its packed result is compared whole or split
 * by RedOf, GreenOf and BlueOf. Expected colours are written out rather than computed, so a change
 * to the step or the segment arithmetic shows up here.
 */
#include <gtest/gtest.h>

#include "core/Palette.h"

using namespace kestrane;

namespace {

struct Rgb {
    int r, g, b;
};

struct Case {
    int colors;
    int count;
    Rgb order[4];
};

void Check(const Case& c)
{
    for (int o = 0; o < 4; ++o) {
        const Color got = PaletteColor(c.count, c.colors, o);
        SCOPED_TRACE(testing::Message() << c.colors << " colours, count " << c.count << ", order " << o);
        EXPECT_EQ(RedOf(got), c.order[o].r);
        EXPECT_EQ(GreenOf(got), c.order[o].g);
        EXPECT_EQ(BlueOf(got), c.order[o].b);
    }
}

}  // namespace

// The values equal 1785 / colours rounded to nearest, 1785 being 7 * 255: 1785 / 512 = 3.49 gives
// 3 and 1785 / 1024 = 1.74 gives 2, so plain truncation would fail.
TEST(Palette, StepPerColourCount)
{
    EXPECT_EQ(PaletteStep(32), 56);
    EXPECT_EQ(PaletteStep(64), 28);
    EXPECT_EQ(PaletteStep(128), 14);
    EXPECT_EQ(PaletteStep(512), 3);
    EXPECT_EQ(PaletteStep(1024), 2);
}

TEST(Palette, SeamsAndEndsInEveryOrder)
{
    // With 1024 colours the step is 2, so count 127 sits at 254 and 128 at 256, where order 0
    // turns from raising red to raising green. With 32 colours, 31 * 56 = 1736 = 6 * 256 + 200,
    // and blue is 254 - 200 = 54.
    const Case cases[] = {
        {32, 1, {{56, 0, 0}, {0, 199, 255}, {255, 0, 56}, {0, 255, 199}}},
        {32, 31, {{255, 0, 54}, {0, 255, 201}, {54, 0, 0}, {0, 201, 255}}},
        {1024, 127, {{254, 0, 0}, {0, 1, 255}, {255, 0, 254}, {0, 255, 1}}},
        {1024, 128, {{255, 1, 0}, {1, 0, 255}, {254, 0, 255}, {1, 255, 0}}},
        {1024, 255, {{255, 255, 0}, {255, 0, 255}, {0, 0, 255}, {255, 255, 0}}},
        {1024, 256, {{254, 255, 0}, {255, 0, 254}, {0, 1, 255}, {255, 254, 0}}},
        {1024, 383, {{0, 255, 0}, {255, 0, 0}, {0, 255, 255}, {255, 0, 0}}},
        {1024, 384, {{0, 255, 1}, {1, 0, 0}, {0, 255, 254}, {254, 0, 0}}},
        {1024, 511, {{0, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 0}}},
        {1024, 512, {{0, 254, 255}, {255, 1, 0}, {1, 255, 0}, {255, 0, 1}}},
        {1024, 639, {{0, 0, 255}, {255, 255, 0}, {255, 255, 0}, {255, 0, 255}}},
        {1024, 640, {{1, 0, 255}, {254, 255, 0}, {255, 254, 0}, {254, 0, 255}}},
        {1024, 767, {{255, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 255}}},
        {1024, 768, {{255, 0, 254}, {0, 255, 1}, {254, 0, 0}, {0, 1, 255}}},
        {1024, 895, {{255, 0, 0}, {0, 255, 255}, {0, 0, 0}, {0, 255, 255}}},
        {512, 511, {{254, 0, 255}, {1, 255, 0}, {255, 1, 0}, {1, 0, 255}}},
    };
    for (const auto& c : cases)
        Check(c);
}

TEST(Palette, BlueOfTheFirstSegmentInOrderTwo)
{
    struct BlueCase {
        int colors, count;
        Rgb rgb;
    };
    // For 512 colours blue follows 127 + 2 * count modulo 256: count 64 gives 255, 65 gives 257
    // and so 1. Count 86 is at 86 * 3 = 258, already in the next segment, where red falls.
    const BlueCase cases[] = {
        {1024, 1, {255, 0, 128}},   {1024, 127, {255, 0, 254}}, {512, 1, {255, 0, 129}},
        {512, 64, {255, 0, 255}},   {512, 65, {255, 0, 1}},     {512, 85, {255, 0, 41}},
        {512, 86, {252, 0, 255}},   {64, 9, {255, 0, 252}},     {128, 18, {255, 0, 252}},
    };
    for (const auto& c : cases) {
        const Color got = PaletteColor(c.count, c.colors, 2);
        EXPECT_EQ(got, PackColor(c.rgb.r, c.rgb.g, c.rgb.b)) << c.colors << " colours, count " << c.count;
    }
}

TEST(Palette, SamePositionSameColourAcrossCounts)
{
    // Both calls land on position 252: 9 * 28 and 18 * 14.
    for (int o = 0; o < 4; ++o)
        EXPECT_EQ(PaletteColor(9, 64, o), PaletteColor(18, 128, o)) << o;
}

TEST(Palette, Packing)
{
    EXPECT_EQ(PackColor(56, 0, 0), 56u);
    EXPECT_EQ(PackColor(0, 199, 255), 199u * 256 + 255u * 65536);
    // Only the low eight bits of a channel survive packing.
    EXPECT_EQ(PackColor(0, 0, 257), PackColor(0, 0, 1));
}

// Past the ramp's end (1024 colours, counts 896 and up) the colours run back along the
// last segment: each step changes one channel by the step, never a jump.
TEST(Palette, BeyondTheRampStaysContinuous)
{
    for (int o = 0; o < 4; ++o) {
        for (int count = 895; count < 1023; ++count) {
            const Color a = PaletteColor(count, 1024, o), b = PaletteColor(count + 1, 1024, o);
            // Summing the channels also catches two of them moving at once.
            const int d = std::abs(RedOf(a) - RedOf(b)) + std::abs(GreenOf(a) - GreenOf(b))
                          + std::abs(BlueOf(a) - BlueOf(b));
            EXPECT_LE(d, 2) << "order " << o << " count " << count;
        }
        EXPECT_NE(PaletteColor(1023, 1024, o), kBlack) << o;
    }
    EXPECT_EQ(PaletteColor(896, 1024, 0), PaletteColor(894, 1024, 0));
}
