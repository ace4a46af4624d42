/*
 * Frames requests and answers as raw bytes on a blocking stream socket. Each frame starts with an
 * 8-byte length, so the reader knows how much to wait for, and lengths are checked before a buffer
 * is allocated. A failure part way leaves the stream out of step, with no way to find the next
 * frame, so callers must stop using the channel then.
 */
#include "trial/TrialChannel.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMissingFile = -1;

bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would by
        // default end the process.
        const ssize_t n = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool ReadAll(int fd, char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = read(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the stream: a frame cut short fails as a whole.
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool WriteNumber(int fd, std::int64_t value)
{
    char bytes[8];
    // Host byte order will do, since both ends run on one machine.
    std::memcpy(bytes, &value, sizeof bytes);
    return WriteAll(fd, bytes, sizeof bytes);
}

std::optional<std::int64_t> ReadNumber(int fd)
{
    char bytes[8];
    if (!ReadAll(fd, bytes, sizeof bytes))
        return std::nullopt;
    std::int64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

bool WriteTrialRequest(int fd, const TrialRequest& request)
{
    const QByteArray names = request.folder.toUtf8() + '\0' + request.path.toUtf8();
    // The names' length goes first, then maxBytes, then the names; ReadTrialRequest must take them
    // in this order.
    return WriteNumber(fd, std::int64_t(names.size())) && WriteNumber(fd, request.maxBytes) &&
           WriteAll(fd, names.constData(), names.size());
}

std::optional<TrialRequest> ReadTrialRequest(int fd)
{
    const std::optional<std::int64_t> size = ReadNumber(fd);
    if (!size || *size < 0 || *size > kMaxTrialRequestBytes)
        return std::nullopt;
    const std::optional<std::int64_t> maxBytes = ReadNumber(fd);
    if (!maxBytes || *maxBytes < 0)
        return std::nullopt;
    QByteArray names(qsizetype(*size), '\0');
    if (!ReadAll(fd, names.data(), names.size()))
        return std::nullopt;
    // The first zero byte splits the names: folder "/d" and path "/d/a" make 7 bytes, split at 2.
    // An empty folder splits at 0.
    const qsizetype split = names.indexOf('\0');
    if (split < 0)
        return std::nullopt;
    return TrialRequest{QString::fromUtf8(names.left(split)), QString::fromUtf8(names.mid(split + 1)), *maxBytes};
}

bool WriteTrialAnswer(int fd, const std::optional<QByteArray>& data)
{
    if (!data)
        return WriteNumber(fd, kMissingFile);
    return WriteNumber(fd, std::int64_t(data->size())) && WriteAll(fd, data->constData(), data->size());
}

std::optional<QByteArray> ReadTrialAnswer(int fd, qint64 maxBytes, bool& ok)
{
    ok = false;
    const std::optional<std::int64_t> size = ReadNumber(fd);
    // With maxBytes 100, sizes -1 to 100 pass, while -2 or 101 fails the channel.
    if (!size || *size < kMissingFile || *size > maxBytes)
        return std::nullopt;
    ok = true;
    if (*size == kMissingFile)
        return std::nullopt;
    QByteArray data(qsizetype(*size), '\0');
    if (!ReadAll(fd, data.data(), data.size())) {
        ok = false;
        return std::nullopt;
    }
    return data;
}
