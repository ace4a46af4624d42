// stall_fs BACKING MOUNTPOINT: shows the files of BACKING, read-only, at MOUNTPOINT through FUSE,
// as a network or FUSE share would; a read of a file whose name starts with "stalled", or of a
// file NAME beside which BACKING holds NAME.stalls, never returns, as on a share whose server
// stopped answering. Runs until it is ended.
#define FUSE_USE_VERSION 26
#include <fuse.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_backing;

std::string Backing(const char* path) { return g_backing + path; }

bool Stalls(const char* path)
{
    const char* name = std::strrchr(path, '/');
    return std::strncmp(name ? name + 1 : path, "stalled", 7) == 0 || access((Backing(path) + ".stalls").c_str(), F_OK) == 0;
}

int GetAttr(const char* path, struct stat* st)
{
    return lstat(Backing(path).c_str(), st) == 0 ? 0 : -errno;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*)
{
    DIR* dir = opendir(Backing(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent* entry = readdir(dir))
        fill(buffer, entry->d_name, nullptr, 0);
    closedir(dir);
    return 0;
}

int Open(const char* path, fuse_file_info* info)
{
    if ((info->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    const int fd = open(Backing(path).c_str(), O_RDONLY);
    if (fd < 0)
        return -errno;
    info->fh = uint64_t(fd);
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* info)
{
    if (Stalls(path))
        for (;;)
            pause();
    const ssize_t n = pread(int(info->fh), buffer, size, offset);
    return n < 0 ? -errno : int(n);
}

int Release(const char*, fuse_file_info* info)
{
    close(int(info->fh));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 64;
    g_backing = argv[1];
    fuse_operations operations = {};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    // In the foreground, several threads: a stalled read holds one of them, not the share.
    char* args[] = {argv[0], argv[2], const_cast<char*>("-f"), const_cast<char*>("-o"),
                    const_cast<char*>("ro,default_permissions"), nullptr};
    return fuse_main(5, args, &operations, nullptr);
}
