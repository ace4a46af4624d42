#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/restore/OutputConfig.h"

// The record of the user's display that the instances of the program share on the root window,
// as plain values, and its layout as 32-bit items. Any client can write that property, so
// decoding takes nothing on trust: a record of the wrong size or with values no X server
// could have is no record at all.
struct OriginalRecord {
    // An instance: a window on its own X connection, which carries the token in a property
    // of its own. Windows ids are reused once their client is gone; the token is not.
    struct Member {
        uint32_t Window = 0;
        uint64_t Token = 0;

        bool operator==(const Member&) const = default;
    };
    // What the program last set on an output: the CRTC's mode, position and rotation.
    struct Shown {
        uint32_t Mode = 0;
        int32_t X = 0;
        int32_t Y = 0;
        uint32_t Rotation = 1;

        bool operator==(const Shown&) const = default;
    };
    struct Output {
        // The user's configuration of the output, taken at the first switch of it.
        OutputConfig Original;
        Shown Applied;

        bool operator==(const Output&) const = default;
    };

    // In the order they were first switched.
    std::vector<Output> Outputs;
    // The screen's size after the last switch.
    int32_t AppliedWidth = 0;
    int32_t AppliedHeight = 0;
    std::vector<Member> Members;

    bool operator==(const OriginalRecord&) const = default;

    // Far more than any display or any session has; a record beyond them is damaged, and they
    // keep reading and checking one cheap.
    static constexpr size_t MaxOutputs = 32;
    static constexpr size_t MaxMembers = 256;
    static constexpr size_t MaxItems();

    std::vector<long> Encode() const;
    // items as Xlib hands over a 32-bit property: one long per item.
    static std::optional<OriginalRecord> Decode(const long* items, size_t count);

    Output* Find(uint32_t output);
};

namespace originalrecord {
constexpr long Version = 2;
constexpr size_t HeaderItems = 5;
constexpr size_t OutputItems = 19;
constexpr size_t MemberItems = 3;
} // namespace originalrecord

constexpr size_t OriginalRecord::MaxItems()
{
    using namespace originalrecord;
    return HeaderItems + MaxOutputs * OutputItems + MaxMembers * MemberItems;
}

// The configuration fields alone, in the record's order; shared with the guard's ticket.
void AppendConfig(std::vector<long>& items, const OutputConfig& c);
// Reads ConfigItems items; nothing when a value is one no server could have.
std::optional<OutputConfig> ReadConfig(const long* items);
inline constexpr size_t ConfigItems = 15;
