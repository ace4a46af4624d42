/*
 * Writes a GuardTicket as one line of words and reads it back, with both lists in the field layout
 * that the shared record uses. Decoding is all or nothing: a missing word, a configuration that
 * ReadConfig refuses or anything left over yields no ticket.
 */
#include "display/restore/GuardTicket.h"

#include <sstream>

#include "display/restore/OriginalRecord.h"

std::string EncodeTicket(const GuardTicket& ticket)
{
    std::ostringstream text;
    // The display name must hold no space, or every later word would be read one place off.
    text << ticket.DisplayName << ' ' << ticket.Window << ' ' << ticket.Token;
    for (const std::vector<OutputConfig>* list : {&ticket.Own, &ticket.Seen}) {
        text << ' ' << list->size();
        std::vector<long> items;
        for (const OutputConfig& config : *list)
            AppendConfig(items, config);
        for (const long item : items)
            text << ' ' << item;
    }
    return text.str();
}

namespace {

bool ReadConfigs(std::istream& words, std::vector<OutputConfig>& list)
{
    size_t count = 0;
    // The count is bounded before it sizes the vector: 32 outputs make at most 32 * 15 = 480
    // items.
    if (!(words >> count) || count > OriginalRecord::MaxOutputs)
        return false;
    std::vector<long> items(count * ConfigItems);
    for (long& item : items)
        if (!(words >> item))
            return false;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<OutputConfig> config = ReadConfig(items.data() + i * ConfigItems);
        if (!config)
            return false;
        list.push_back(*config);
    }
    return true;
}

} // namespace

std::optional<GuardTicket> DecodeTicket(const std::string& text)
{
    std::istringstream words(text);
    GuardTicket ticket;
    if (!(words >> ticket.DisplayName >> ticket.Window >> ticket.Token) || ticket.DisplayName.empty()
        || !ReadConfigs(words, ticket.Own) || !ReadConfigs(words, ticket.Seen))
        return std::nullopt;
    std::string extra;
    if (words >> extra)
        return std::nullopt;
    return ticket;
}
