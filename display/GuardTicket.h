#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OutputConfig.h"

// What the guard process needs to put the display back for an instance that is gone: the
// display, the instance's place in the shared record, and the instance's own view of what it
// switched, for when that record is damaged or gone. Travels as one line of text.
struct GuardTicket {
    std::string DisplayName;
    uint32_t Window = 0;
    uint64_t Token = 0;
    std::vector<OutputConfig> Own;

    bool operator==(const GuardTicket&) const = default;
};

// Words separated by spaces: the display, the window, the token, the number of outputs, then
// each output's configuration field by field.
std::string EncodeTicket(const GuardTicket& ticket);
std::optional<GuardTicket> DecodeTicket(const std::string& text);
