/*
 * Sends each read as a request over the channel and blocks until the answer comes.
 */
#include "trial/ServedSource.h"

#include "trial/TrialChannel.h"

std::optional<QByteArray> ServedSource::Read(const QString& folder, const QString& path, qint64 maxBytes)
{
    if (fd_ < 0 || path.isEmpty())
        return std::nullopt;
    bool ok = false;
    std::optional<QByteArray> data;
    if (WriteTrialRequest(fd_, {folder, path, maxBytes}))
        data = ReadTrialAnswer(fd_, maxBytes, ok);
    // A missing file leaves ok true, so the channel stays in use.
    if (!ok)
        fd_ = -1;
    return data;
}
