/*
 * Checks the one-line text form of a place in both directions. PlaceToText writes a record as a
 * version tag followed by lettered fields, and ReadPlaceText returns a record together with an
 * error and the field it concerns. Round trips must keep every double exactly, while malformed
 * texts must give one particular error and field. The order in a record counts from 0 but the text
 * counts from 1, so both directions have to shift it.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PlaceText.h"

using namespace kestrane;

namespace {

// Compares representations because == treats -0.0 and 0.0 as equal, and a lost sign would go
// unnoticed.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

PlaceRecord Record(Place p, std::int32_t count = 32, int order = 0) { return {p, count, order}; }

}  // namespace

// Fixes the exact spelling and field order of the written form; order 0 appears as o=1.
TEST(PlaceText, DefaultPlaceReadsAsDocumented)
{
    EXPECT_EQ(PlaceToText(Record(Place{})),
              "kestrane:1 m=-2.25,0.75,-1.5001,1.5 j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=32 o=1");
}

TEST(PlaceText, EveryValueComesBackBitForBit)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double big = std::numeric_limits<double>::max();
    // Values that a short decimal form would lose: signed zeros, the smallest and largest doubles,
    // 0.1 + 0.2, which is not the double 0.3, and window bounds that differ only around the
    // sixteenth decimal.
    const std::vector<PlaceRecord> cases = {
        Record(Place{}),
        Record({{-0.0, 0.0, -0.0, 0.0}, {-1e-300, 1e-300, 0.1, 0.1}, -0.0, 0.0, 9, 5, false}, 1024, 3),
        Record({{-big, big, -tiny, tiny}, kJuliaDefaultWindow, 0.1 + 0.2, -1.0 / 3, 1, 9, true}, 512, 2),
        Record({{-0.7436438870371587, -0.7436438870371586, 0.13182590420531198, 0.131825904205312},
                kJuliaDefaultWindow, -0.75, 0.1, 0, 0, true},
               64, 1),
        // A window whose third no longer moves its minimum: both bounds are the same double.
        Record({{1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3}, kJuliaDefaultWindow, 0.26, -0.0, 5, 0, true}, 128, 0),
    };
    for (const PlaceRecord& r : cases) {
        const std::string text = PlaceToText(r);
        SCOPED_TRACE(text);
        const PlaceReading back = ReadPlaceText(text);
        // Stops the test here on a failed read, so the comparisons below see only records that
        // were read without error.
        ASSERT_EQ(back.error, PlaceTextError::None);
        EXPECT_TRUE(SamePlace(back.record.place, r.place));
        // The second case has -0.0 as this bound, which an ordinary comparison could not tell from
        // 0.0.
        EXPECT_TRUE(SameBits(back.record.place.Man.ImMin, r.place.Man.ImMin));
        EXPECT_EQ(back.record.ColorCount, r.ColorCount);
        EXPECT_EQ(back.record.ColorOrder, r.ColorOrder);
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST(PlaceText, BlanksAroundAndFieldsInAnyOrderAreAccepted)
{
    // The fields stand in reverse order between blanks, a tab and a line ending. The text's o=2
    // becomes order 1, and the last number of z is the ApplyZoom flag.
    const PlaceReading r =
        ReadPlaceText("  \tkestrane:1  o=2 n=64 z=5,0,0 c=0.25,-0.5 j=-1,1,-1,1 m=-2,1,-1.5,1.5\r\n");
    ASSERT_EQ(r.error, PlaceTextError::None);
    EXPECT_EQ(r.record.ColorCount, 64);
    EXPECT_EQ(r.record.ColorOrder, 1);
    EXPECT_EQ(r.record.place.ManZoomCell, 5);
    EXPECT_FALSE(r.record.place.ApplyZoom);
    EXPECT_EQ(r.record.place.CIm, -0.5);
    EXPECT_EQ(r.record.place.Man.ReMin, -2.0);
}

TEST(PlaceText, TextsThatAreNoPlaceSayWhy)
{
    // Starts with a blank so it can follow another field, and leaves out m so that each case can
    // supply its own.
    const std::string good_tail = " j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=32 o=1";
    const std::string m = "kestrane:1 m=-2.25,0.75,-1.5001,1.5";
    struct Case {
        std::string text;
        PlaceTextError error;
        // Letter of the field at fault, or empty when the error concerns the text as a whole or
        // its version.
        std::string field;
    };
    // Most rows spoil one thing in an otherwise valid text, so the expected error has a single
    // cause. A decimal comma acts as a separator: m=-2,25,0.75,-1.5001,1.5 holds five numbers and
    // is refused. The count 4294967328 is 2^32 + 32 and would pass as 32 if cut to 32 bits.
    // Trailing blanks count towards the length limit, and the embedded zero byte must be seen as
    // part of m rather than as the end of the text.
    const std::vector<Case> cases = {
        {"", PlaceTextError::NotAPlace, ""},
        {"C=0,25+0,5i", PlaceTextError::NotAPlace, ""},
        {"Kestrane:1" + good_tail, PlaceTextError::NotAPlace, ""},
        {"kestrane:2 m=-2.25,0.75,-1.5001,1.5" + good_tail, PlaceTextError::NewerVersion, ""},
        {"kestrane:", PlaceTextError::NewerVersion, ""},
        {m + good_tail + " q=1", PlaceTextError::UnknownField, "q"},
        {m + good_tail + " m", PlaceTextError::UnknownField, "m"},
        {m + good_tail + " n=32", PlaceTextError::RepeatedField, "n"},
        {"kestrane:1" + good_tail, PlaceTextError::MissingField, "m"},
        {"kestrane:1 m=-2.25,0.75,-1.5001" + good_tail, PlaceTextError::BadNumber, "m"},
        {"kestrane:1 m=-2.25,0.75,-1.5001,1.5,7" + good_tail, PlaceTextError::BadNumber, "m"},
        {"kestrane:1 m=-2,25,0.75,-1.5001,1.5" + good_tail, PlaceTextError::BadNumber, "m"},
        {"kestrane:1 m=+1,2,3,4" + good_tail, PlaceTextError::BadNumber, "m"},
        {"kestrane:1 m=0x1p1,3,3,4" + good_tail, PlaceTextError::BadNumber, "m"},
        {"kestrane:1 m=1,,3,4" + good_tail, PlaceTextError::BadNumber, "m"},
        {"kestrane:1 m=-inf,0,0,1" + good_tail, PlaceTextError::NotFinite, "m"},
        {"kestrane:1 m=nan,0,0,1" + good_tail, PlaceTextError::NotFinite, "m"},
        {"kestrane:1 m=0,1e400,0,1" + good_tail, PlaceTextError::NotFinite, "m"},
        {"kestrane:1 m=0.75,-2.25,-1.5001,1.5" + good_tail, PlaceTextError::WindowInverted, "m"},
        {m + " j=-1.6,1.6,1.5,-1.5 c=0,0 z=0,0,1 n=32 o=1", PlaceTextError::WindowInverted, "j"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=1e999,0 z=0,0,1 n=32 o=1", PlaceTextError::NotFinite, "c"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0 z=0,0,1 n=32 o=1", PlaceTextError::BadNumber, "c"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0,0 z=10,0,1 n=32 o=1", PlaceTextError::BadCell, "z"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,-1,1 n=32 o=1", PlaceTextError::BadCell, "z"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,2 n=32 o=1", PlaceTextError::BadCell, "z"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=256 o=1", PlaceTextError::BadColourCount, "n"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=4294967328 o=1", PlaceTextError::BadColourCount, "n"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=32 o=0", PlaceTextError::BadColourOrder, "o"},
        {m + " j=-1.6,1.6,-1.5,1.5 c=0,0 z=0,0,1 n=32 o=5", PlaceTextError::BadColourOrder, "o"},
        {m + good_tail + std::string(kMaxPlaceText, ' '), PlaceTextError::TooLong, ""},
        {m + std::string(1, '\0') + good_tail, PlaceTextError::BadNumber, "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PlaceReading r = ReadPlaceText(c.text);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.field, c.field);
    }
}
