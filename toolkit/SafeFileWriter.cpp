#include "SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>

#include "PlatformError.h"

namespace {

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links at the last path component, so that the file a link points to is
// the one replaced rather than the link itself. A dangling link gives the path it names.
// Returns false for a loop of links or an unreadable link.
bool ResolveLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return false;
        target.resize(static_cast<std::size_t>(n));
        path = (target.front() == '/') ? target : DirectoryOf(path) + "/" + target;
    }
    return false;
}

// Names that are too long must fail before anything is written, not at the final rename.
bool NameFits(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return false;
    long nameMax = pathconf(DirectoryOf(path).c_str(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    return BaseNameOf(path).size() <= static_cast<std::size_t>(nameMax);
}

// Opens a new, exclusive file in `dir`; 0666 less the umask, as for any new file.
int CreateTemporary(const std::string& dir, const std::string& base, std::string& tempPath)
{
    // Short enough that a name near the length limit still leaves room for the suffix.
    const std::string stem = "." + base.substr(0, 200) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = dir + "/" + stem + std::to_string(QRandomGenerator::global()->generate() % 1000000000u) + ".tmp";
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void WriteFileSafely(const QString& path, const QByteArray& data)
{
    const auto cannotCreate = [&] { return PlatformError(QStringLiteral("Cannot create file %1").arg(path)); };
    const auto cannotWrite = [&] { return PlatformError(QStringLiteral("Cannot write file %1").arg(path)); };

    // A NUL inside the name would silently cut the path short at the system call.
    std::string target = QFile::encodeName(path).toStdString();
    if (target.empty() || target.back() == '/' || target.find('\0') != std::string::npos ||
        !ResolveLinks(target) || !NameFits(target))
        throw cannotCreate();

    // The checks a plain create-or-truncate would make on an existing entry: it must be a
    // regular file we may write. A rename would otherwise replace a protected file or a
    // device node.
    struct stat old;
    const bool existed = stat(target.c_str(), &old) == 0;
    if (existed && (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        throw cannotCreate();

    std::string tempPath;
    const int fd = CreateTemporary(DirectoryOf(target), BaseNameOf(target), tempPath);
    if (fd < 0)
        throw cannotCreate();

    bool ok = true;
    if (existed) {
        ok = fchmod(fd, old.st_mode & 07777) == 0;
        if (ok && (old.st_uid != geteuid() || old.st_gid != getegid())) {
            // Only a privileged user may give the file back to its owner; others keep theirs.
            (void)!fchown(fd, old.st_uid, old.st_gid);
            // fchown may clear set-id bits; restore the mode as it was.
            ok = fchmod(fd, old.st_mode & 07777) == 0;
        }
    }
    ok = ok && WriteAll(fd, data.constData(), static_cast<std::size_t>(data.size()));
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tempPath.c_str());
        throw cannotWrite();
    }

    // Make the new directory entry itself durable; the data is already in place.
    const int dirFd = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}
