/*
 * Turns an OriginalRecord into the flat list of items kept on the root window, and back: a header,
 * then the outputs, then the members. AppendConfig and ReadConfig handle the part shared with the
 * guard's ticket and must agree on the order of fields. Decode checks the total size before it
 * reads an entry, and one bad value discards the whole record.
 */
#include "display/restore/OriginalRecord.h"

#include <algorithm>

namespace {

// X coordinates and sizes are 16-bit on the wire.
constexpr int32_t MaxCoordinate = 32767;

bool Within(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// One quarter turn, and reflections at most.
bool ValidRotation(uint32_t rotation)
{
    // Exactly one of the low four bits must be set; the two above them are the reflections. So
    // 0x12 passes, 0x3 fails for its two turns and 0x41 for a bit beyond the reflections.
    const uint32_t turn = rotation & 0xf;
    return (rotation & ~0x3fu) == 0 && (turn == 1 || turn == 2 || turn == 4 || turn == 8);
}

uint32_t Item(const long* items, size_t i)
{
    return uint32_t(items[i]);
}

// Signed fields travel as their 32-bit pattern.
int32_t SignedItem(const long* items, size_t i)
{
    return int32_t(uint32_t(items[i]));
}

long Pattern(int32_t value)
{
    // Going through uint32_t makes -1 travel as 0xFFFFFFFF where long has 64 bits, and SignedItem
    // turns that back into -1.
    return long(uint32_t(value));
}

} // namespace

void AppendConfig(std::vector<long>& items, const OutputConfig& c)
{
    const long fields[ConfigItems] = {long(c.Output),       long(c.Crtc),          long(c.Mode),
                                      Pattern(c.X),         Pattern(c.Y),          long(c.Rotation),
                                      Pattern(c.ModeWidth), Pattern(c.ModeHeight), long(c.DotClock),
                                      long(c.HTotal),       long(c.VTotal),        Pattern(c.ScreenWidth),
                                      Pattern(c.ScreenHeight), Pattern(c.ScreenMmWidth), Pattern(c.ScreenMmHeight)};
    items.insert(items.end(), std::begin(fields), std::end(fields));
}

std::optional<OutputConfig> ReadConfig(const long* items)
{
    OutputConfig c;
    c.Output = Item(items, 0);
    c.Crtc = Item(items, 1);
    c.Mode = Item(items, 2);
    c.X = SignedItem(items, 3);
    c.Y = SignedItem(items, 4);
    c.Rotation = Item(items, 5);
    c.ModeWidth = SignedItem(items, 6);
    c.ModeHeight = SignedItem(items, 7);
    c.DotClock = Item(items, 8);
    c.HTotal = Item(items, 9);
    c.VTotal = Item(items, 10);
    c.ScreenWidth = SignedItem(items, 11);
    c.ScreenHeight = SignedItem(items, 12);
    c.ScreenMmWidth = SignedItem(items, 13);
    c.ScreenMmHeight = SignedItem(items, 14);
    // An id of 0 is X's None, which leaves nothing to restore. The upper bounds also keep the sums
    // below from overflowing: they reach 32767 + 32767 at most.
    if (c.Output == 0 || c.Crtc == 0 || c.Mode == 0 || !ValidRotation(c.Rotation)
        || !Within(c.X, 0, MaxCoordinate) || !Within(c.Y, 0, MaxCoordinate)
        || !Within(c.ModeWidth, 1, MaxCoordinate) || !Within(c.ModeHeight, 1, MaxCoordinate)
        || !Within(c.ScreenWidth, 1, MaxCoordinate) || !Within(c.ScreenHeight, 1, MaxCoordinate)
        || !Within(c.ScreenMmWidth, 0, 65535) || !Within(c.ScreenMmHeight, 0, 65535))
        return std::nullopt;
    // The mode must fit the screen as turned: 1920 x 1080 under a quarter turn covers 1080 x 1920,
    // which a screen 1080 high cannot hold.
    const QSize shown = OrientedSize(c.ModeWidth, c.ModeHeight, c.Rotation);
    if (c.X + shown.width() > c.ScreenWidth || c.Y + shown.height() > c.ScreenHeight)
        return std::nullopt;
    return c;
}

std::vector<long> OriginalRecord::Encode() const
{
    using namespace originalrecord;
    // Decode reads these five items by index and refuses any other Version, so a change of layout
    // must be made on both sides and in the item constants.
    std::vector<long> items = {Version, long(Outputs.size()), long(Members.size()), Pattern(AppliedWidth),
                               Pattern(AppliedHeight)};
    for (const Output& output : Outputs) {
        AppendConfig(items, output.Original);
        items.insert(items.end(), {long(output.Applied.Mode), Pattern(output.Applied.X), Pattern(output.Applied.Y),
                                   long(output.Applied.Rotation)});
    }
    // A token takes two items, high half first: 0x100000002 travels as 1 and 2.
    for (const Member& member : Members)
        items.insert(items.end(), {long(member.Window), long(uint32_t(member.Token >> 32)), long(uint32_t(member.Token))});
    return items;
}

std::optional<OriginalRecord> OriginalRecord::Decode(const long* items, size_t count)
{
    using namespace originalrecord;
    static_assert(OutputItems == ConfigItems + 4);
    if (count < HeaderItems || items[0] != Version)
        return std::nullopt;
    const size_t outputs = Item(items, 1);
    const size_t members = Item(items, 2);
    // Both counts are bounded before they are multiplied, so the sum cannot wrap. One output and
    // two members need exactly 5 + 19 + 2 * 3 = 30 items. A record without members passes, one
    // without outputs does not.
    if (outputs < 1 || outputs > MaxOutputs || members > MaxMembers
        || count != HeaderItems + outputs * OutputItems + members * MemberItems)
        return std::nullopt;
    OriginalRecord record;
    record.AppliedWidth = SignedItem(items, 3);
    record.AppliedHeight = SignedItem(items, 4);
    size_t at = HeaderItems;
    for (size_t i = 0; i < outputs; ++i, at += OutputItems) {
        const std::optional<OutputConfig> original = ReadConfig(items + at);
        if (!original)
            return std::nullopt;
        // One entry per output and per CRTC: two would fight over what comes back.
        for (const Output& other : record.Outputs)
            if (other.Original.Output == original->Output || other.Original.Crtc == original->Crtc)
                return std::nullopt;
        // The Applied items follow the configuration's 15: for the first output they are items 20
        // to 23, and the next entry starts at 24.
        const size_t a = at + ConfigItems;
        record.Outputs.push_back(
            {*original, {Item(items, a), SignedItem(items, a + 1), SignedItem(items, a + 2), Item(items, a + 3)}});
    }
    for (size_t i = 0; i < members; ++i, at += MemberItems) {
        const Member member = {Item(items, at), (uint64_t(Item(items, at + 1)) << 32) | Item(items, at + 2)};
        if (member.Window == 0)
            return std::nullopt;
        record.Members.push_back(member);
    }
    return record;
}

OriginalRecord::Output* OriginalRecord::Find(uint32_t output)
{
    // The result points into Outputs, so adding or removing entries can invalidate it.
    const auto found = std::find_if(Outputs.begin(), Outputs.end(),
                                    [output](const Output& o) { return o.Original.Output == output; });
    return found == Outputs.end() ? nullptr : &*found;
}
