// The shared record and the guard's ticket read back what was written, and anything a record
// or ticket could hold that no X server has is no record at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/restore/GuardTicket.h"
#include "display/restore/OriginalRecord.h"

namespace {

// A 1024x768 mode under a quarter turn (2) and a reflection (16) stands 768 wide and 1024 tall.
// Placed at X 200 it ends at 968, exactly the screen's width.
OutputConfig Rotated()
{
    OutputConfig c;
    c.Output = 0x42;
    c.Crtc = 0x3f;
    c.Mode = 0x1c4;
    c.X = 200;
    c.Y = 0;
    c.Rotation = 2 | 16;
    c.ModeWidth = 1024;
    c.ModeHeight = 768;
    c.DotClock = 81800000;
    c.HTotal = 1376;
    c.VTotal = 797;
    c.ScreenWidth = 968;
    c.ScreenHeight = 1024;
    c.ScreenMmWidth = 256;
    c.ScreenMmHeight = 271;
    return c;
}

// Two outputs that differ in turn and position, so an item read from the wrong entry shows. The
// first member's number has its top bit set and needs all 64 bits, which exposes a lost upper
// half.
OriginalRecord Sample()
{
    OriginalRecord record;
    OutputConfig second = Rotated();
    second.Output = 0x43;
    second.Crtc = 0x40;
    second.Rotation = 1;
    second.X = 0;
    second.ScreenWidth = 1224;
    record.Outputs = {{Rotated(), {0x1c5, 200, 0, 2}}, {second, {0x1c6, 0, 0, 1}}};
    record.AppliedWidth = 1224;
    record.AppliedHeight = 1024;
    record.Members = {{0x600001, 0xfedcba9876543210ull}, {0xa00002, 1}};
    return record;
}

TEST(OriginalRecord, ReadsBackWhatWasWritten)
{
    const std::vector<long> items = Sample().Encode();
    EXPECT_EQ(OriginalRecord::Decode(items.data(), items.size()), Sample());
}

// name becomes the suffix of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct Damage {
    const char* name;
    std::function<void(std::vector<long>&)> apply;
};

class DamagedRecord : public testing::TestWithParam<Damage> {};

TEST_P(DamagedRecord, IsNoRecord)
{
    // Encoded afresh for each row, so no damage carries over into another.
    std::vector<long> items = Sample().Encode();
    GetParam().apply(items);
    EXPECT_EQ(OriginalRecord::Decode(items.data(), items.size()), std::nullopt);
}

// Items of the first output's configuration start after the five header items.
constexpr size_t First = 5;

// Offsets follow the field order in Rotated(): First + 2 is the mode, First + 11 the screen width.
// An output takes 15 items for its configuration and 4 for the applied one, so First + 19 is the
// second output's id. crtc_beyond_screen leaves a width of 100 while the output reaches 200 + 768
// = 968.
const Damage Damages[] = {
    {"empty", [](auto& v) { v.clear(); }},
    {"other_version", [](auto& v) { v[0] = 1; }},
    {"one_item_short", [](auto& v) { v.pop_back(); }},
    {"one_item_long", [](auto& v) { v.push_back(0); }},
    {"no_output", [](auto& v) { v[1] = 0; }},
    {"outputs_beyond_limit", [](auto& v) { v[1] = 1000; }},
    {"members_beyond_limit", [](auto& v) { v[2] = long(OriginalRecord::MaxMembers + 1); }},
    {"no_mode", [](auto& v) { v[First + 2] = 0; }},
    {"negative_position", [](auto& v) { v[First + 3] = long(uint32_t(-5)); }},
    {"two_quarter_turns", [](auto& v) { v[First + 5] = 2 | 8; }},
    {"unknown_rotation_bits", [](auto& v) { v[First + 5] = 1 | 64; }},
    {"mode_wider_than_coordinates", [](auto& v) { v[First + 6] = 40000; }},
    {"crtc_beyond_screen", [](auto& v) { v[First + 11] = 100; }},
    {"same_output_twice", [](auto& v) { v[First + 19] = v[First]; }},
    {"member_window_zero", [](auto& v) { v[v.size() - 3] = 0; }},
};

INSTANTIATE_TEST_SUITE_P(Damages, DamagedRecord, testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GuardTicket, ReadsBackWhatWasWritten)
{
    // The lists hold the same configurations in opposite order, so swapping them would show.
    const GuardTicket ticket = {":3", 0x600001, 0xfedcba9876543210ull, {Rotated(), Sample().Outputs[1].Original},
                                {Sample().Outputs[0].Original, Rotated()}};
    EXPECT_EQ(DecodeTicket(EncodeTicket(ticket)), ticket);
    // Empty lists still make a valid ticket.
    const GuardTicket none = {":3", 0x600001, 7, {}, {}};
    EXPECT_EQ(DecodeTicket(EncodeTicket(none)), none);
}

TEST(GuardTicket, DamagedTicketIsNone)
{
    const std::string good = EncodeTicket({":3", 0x600001, 7, {Rotated()}, {Rotated()}});
    // In turn: no text, too few fields, one too many, the last one cut off, and a fourth field of
    // 1000 with nothing behind it.
    for (const std::string& text : {std::string(), std::string(":3 1 2"), good + " 9", good.substr(0, good.rfind(' ')),
                                    std::string(":3 1 2 1000")})
        EXPECT_EQ(DecodeTicket(text), std::nullopt) << text;
}

} // namespace
