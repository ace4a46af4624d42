/*
 * Turns a guard ticket into one line of words and back, with AppendConfig and ReadConfig handling
 * the numbers of each output. Decoding is strict: a missing word, a bad number or a word left over
 * gives nothing rather than a partial ticket.
 */
#include "GuardTicket.h"

#include <sstream>

#include "OriginalRecord.h"

std::string EncodeTicket(const GuardTicket& ticket)
{
    std::ostringstream text;
    text << ticket.DisplayName << ' ' << ticket.Window << ' ' << ticket.Token << ' ' << ticket.Own.size();
    std::vector<long> items;
    for (const OutputConfig& config : ticket.Own)
        AppendConfig(items, config);
    for (const long item : items)
        text << ' ' << item;
    return text.str();
}

std::optional<GuardTicket> DecodeTicket(const std::string& text)
{
    std::istringstream words(text);
    GuardTicket ticket;
    // Checked against MaxOutputs before it sizes the vector, so a damaged line cannot ask for a
    // huge allocation.
    size_t count = 0;
    if (!(words >> ticket.DisplayName >> ticket.Window >> ticket.Token >> count) || ticket.DisplayName.empty()
        || count > OriginalRecord::MaxOutputs)
        return std::nullopt;
    std::vector<long> items(count * ConfigItems);
    for (long& item : items)
        if (!(words >> item))
            return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<OutputConfig> config = ReadConfig(items.data() + i * ConfigItems);
        if (!config)
            return std::nullopt;
        ticket.Own.push_back(*config);
    }
    std::string extra;
    if (words >> extra)
        return std::nullopt;
    return ticket;
}
