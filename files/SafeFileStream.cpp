#include "files/SafeFileStream.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "files/PlatformError.h"
#include "files/SaveTemporary.h"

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

// A temporary older than this that no save holds is left from a save that was killed.
constexpr std::time_t kStaleSeconds = 60;

// Removes the temporaries in `dir` that killed saves left: regular files whose names this
// program made (the check in the name holds), unchanged for a minute, that no save holds locked.
void RemoveStaleTemporaries(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    const int dirFd = dirfd(d);
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!IsSaveTemporaryName(name))
            continue;
        const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleSeconds &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirFd, name.c_str(), 0);
        close(fd);
    }
    closedir(d);
}

std::string TemporaryName(const std::string& dir, const std::string& base)
{
    return dir + "/" + NewSaveTemporaryName(base);
}

// Opens a new, exclusive file in `dir`; 0666 less the umask, as for any new file. Where the
// filesystem allows, the file has no name until it is complete (`tempPath` stays empty);
// elsewhere it has a temporary name, locked while this save runs.
int CreateTemporary(const std::string& dir, const std::string& base, std::string& tempPath)
{
    tempPath.clear();
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = TemporaryName(dir, base);
        fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            (void)flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Gives the unnamed file `fd` a temporary name in `dir`.
bool LinkTemporary(int fd, const std::string& dir, const std::string& base, std::string& tempPath)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = TemporaryName(dir, base);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    tempPath.clear();
    return false;
}

// True when a call that carries over a property of the old file succeeded or failed only because
// this file system, or this user, cannot have that property.
bool CarryOver(int result)
{
    return result == 0 || errno == ENOSYS || errno == EPERM || errno == EOPNOTSUPP;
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

SafeFileStream::SafeFileStream(const QString& path) : path_(path)
{
    // A NUL inside the name would silently cut the path short at the system call.
    target_ = QFile::encodeName(path).toStdString();
    if (target_.empty() || target_.back() == '/' || target_.find('\0') != std::string::npos ||
        !ResolveLinks(target_) || !NameFits(target_))
        throw CannotCreate();

    // The checks a plain create-or-truncate would make on an existing entry: it must be a
    // regular file we may write. A rename would otherwise replace a protected file or a
    // device node.
    struct stat old;
    const bool existed = stat(target_.c_str(), &old) == 0;
    if (existed && (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0))
        throw CannotCreate();

    dir_ = DirectoryOf(target_);
    RemoveStaleTemporaries(dir_);
    fd_ = CreateTemporary(dir_, BaseNameOf(target_), tempPath_);
    if (fd_ < 0)
        throw CannotCreate();

    // The old file's permission bits and owner are carried over where the file system keeps
    // them. FAT keeps neither: the kernel's driver refuses a mode it cannot store (EPERM) and
    // FUSE mounts without the call answer ENOSYS; there the new file simply has the mount's.
    bool ok = true;
    if (existed) {
        ok = CarryOver(fchmod(fd_, old.st_mode & 07777));
        if (ok && (old.st_uid != geteuid() || old.st_gid != getegid())) {
            // Only a privileged user may give the file back to its owner; others keep theirs.
            (void)!fchown(fd_, old.st_uid, old.st_gid);
            // fchown may clear set-id bits; restore the mode as it was.
            ok = CarryOver(fchmod(fd_, old.st_mode & 07777));
        }
    }
    if (!ok) {
        Abandon();
        throw CannotWrite();
    }
}

SafeFileStream::~SafeFileStream()
{
    Abandon();
}

void SafeFileStream::Write(const char* data, std::size_t size)
{
    if (fd_ < 0)
        throw CannotWrite();
    if (!WriteAll(fd_, data, size)) {
        Abandon();
        throw CannotWrite();
    }
}

void SafeFileStream::Commit()
{
    if (fd_ < 0)
        throw CannotWrite();
    const bool unnamed = tempPath_.empty();
    bool ok = fsync(fd_) == 0;
    // The complete file gets its name only now; a save killed before this leaves nothing.
    if (ok && unnamed)
        ok = LinkTemporary(fd_, dir_, BaseNameOf(target_), tempPath_);
    ok = (close(fd_) == 0) && ok;
    fd_ = -1;
    ok = ok && rename(tempPath_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        if (!tempPath_.empty())
            unlink(tempPath_.c_str());
        tempPath_.clear();
        throw CannotWrite();
    }
    tempPath_.clear();

    // Make the new directory entry itself durable; the data is already in place.
    const int dirFd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
}

void SafeFileStream::Abandon() noexcept
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

PlatformError SafeFileStream::CannotCreate() const
{
    return PlatformError(QStringLiteral("Cannot create file %1").arg(path_));
}

PlatformError SafeFileStream::CannotWrite() const
{
    return PlatformError(QStringLiteral("Cannot write file %1").arg(path_));
}
