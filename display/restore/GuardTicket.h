#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/restore/OutputConfig.h"

// What the guard process needs to put the display back for an instance that is gone: the
// display, the instance's place in the shared record, and what the instance knows itself of
// the outputs it switched, for when that record is damaged, gone or refused by the server.
// Travels as one line of text.
struct GuardTicket {
    std::string DisplayName;
    uint32_t Window = 0;
    uint64_t Token = 0;
    // Each output it switched as on record at its first switch of it: the user's, unless the
    // record was crafted.
    std::vector<OutputConfig> Own;
    // The same outputs as the instance itself saw them just before that switch: another
    // instance's mode perhaps, but one this server has taken.
    std::vector<OutputConfig> Seen;

    bool operator==(const GuardTicket&) const = default;
};

// Words separated by spaces: the display, the window, the token, the number of outputs in Own,
// each of their configurations field by field, then the same for Seen.
std::string EncodeTicket(const GuardTicket& ticket);
std::optional<GuardTicket> DecodeTicket(const std::string& text);
