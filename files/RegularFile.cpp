/*
 * Reads whole files within a byte limit and resolves paths to their canonical form. Both public
 * readers end in OpenAndRead, which owns the descriptor, while ReadOpened checks the file's type
 * and size and does the reading. The folder variant first resolves the name and tests where it
 * really lies. Failures come back as an empty optional or an empty string.
 */
#include "files/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

std::optional<QByteArray> ReadOpened(int fd, qint64 maxBytes)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes)
        return std::nullopt;
    // Some regular files report no size (those under /proc); the read itself is bounded too.
    QByteArray data;
    // The spare byte lets the end show without growing: a file of 100 bytes gets 101, and the
    // second read returns 0.
    data.resize(qsizetype(std::min<qint64>(maxBytes, st.st_size) + 1));
    qint64 have = 0;
    for (;;) {
        if (have == data.size()) {
            if (have > maxBytes)
                return std::nullopt;
            // Keeps room for the next read, since a read of zero bytes would look like the end. A
            // reported size of 0 gives buffers of 1, 4098, then 12292 bytes, capped one past the
            // limit so that an excess byte is noticed.
            data.resize(qsizetype(std::min<qint64>(maxBytes + 1, have * 2 + 4096)));
        }
        const ssize_t n = read(fd, data.data() + have, std::size_t(data.size() - have));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        have += n;
    }
    if (have > maxBytes)
        return std::nullopt;
    data.resize(qsizetype(have));
    return data;
}

std::optional<QByteArray> OpenAndRead(const QByteArray& name, int extraFlags, qint64 maxBytes)
{
    if (name.isEmpty() || name.contains('\0'))
        return std::nullopt;
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> data;
    try {
        data = ReadOpened(fd, maxBytes);
    } catch (...) {
        // A failed allocation counts as an unreadable file, and the descriptor is still closed
        // below.
        data.reset();
    }
    close(fd);
    return data;
}

} // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes)
{
    return OpenAndRead(QFile::encodeName(path), 0, maxBytes);
}

QString CanonicalPath(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.contains('\0'))
        return {};
    // Given a null buffer, realpath allocates the result with malloc, hence the free.
    char* real = realpath(name.constData(), nullptr);
    if (!real)
        return {};
    const QString result = QFile::decodeName(real);
    std::free(real);
    return result;
}

bool IsInFolder(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    if (path == folder)
        return true;
    // The slash keeps "/a/bc" from passing as inside "/a/b"; the root already ends in one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

std::optional<QByteArray> ReadRegularFileIn(const QString& folder, const QString& path, qint64 maxBytes)
{
    const QString real = CanonicalPath(path);
    if (real.isEmpty() || real == folder || !IsInFolder(folder, real))
        return std::nullopt;
    // The canonical name has no link left in it; one put there since is not followed.
    return OpenAndRead(QFile::encodeName(real), O_NOFOLLOW, maxBytes);
}
