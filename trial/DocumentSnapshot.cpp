/*
 * Keeps the first answer recorded for each path and serves reads from it.
 */
#include "trial/DocumentSnapshot.h"

std::optional<QByteArray> DocumentSnapshot::Read(const QString&, const QString& path, qint64 maxBytes)
{
    const auto found = files_.constFind(path);
    // A file over this call's limit reads as missing but stays recorded.
    if (found == files_.constEnd() || !*found || found->value().size() > maxBytes)
        return std::nullopt;
    return *found;
}

void DocumentSnapshot::Record(const QString& path, const std::optional<QByteArray>& data)
{
    // Replacing an entry would count its bytes twice.
    if (files_.contains(path))
        return;
    files_.insert(path, data);
    if (data)
        bytes_ += data->size();
}
