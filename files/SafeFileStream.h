#pragma once

#include <cstddef>
#include <string>

#include <QString>

#include "files/PlatformError.h"

// A file written piece by piece under the rules of WriteFileSafely (SafeFileWriter.h): the
// pieces go to a new file beside the target, nameless where the file system allows and
// otherwise under a temporary name that only this program makes, and only Commit() puts the
// complete file under the target's name. A stream dropped without Commit() (an error, an
// interrupted render) removes what it wrote, so nothing is ever left under the target's name
// and the file that was there before stays as it was.
//
// Throws PlatformError:
//   constructor: "Cannot create file <path>" when the file cannot be created or replaced
//       (missing or unwritable folder, invalid name, a write-protected file, a folder or a
//       device at that path; nothing is changed on disk); "Cannot write file <path>" when the
//       old file's permission bits cannot be carried over;
//   Write(), Commit(): "Cannot write file <path>" when writing, flushing or the final rename
//       fails (a full disk, a size limit); the new data is discarded, the old file kept.
// After a failure the stream is abandoned and every further call fails the same way.
class SafeFileStream {
public:
    explicit SafeFileStream(const QString& path);
    ~SafeFileStream();
    SafeFileStream(const SafeFileStream&) = delete;
    SafeFileStream& operator=(const SafeFileStream&) = delete;

    void Write(const char* data, std::size_t size);
    // Flushes the data to the disk and renames the file over the target.
    void Commit();
    // Discards what was written: the temporary file, if it has a name, is removed.
    void Abandon() noexcept;

private:
    PlatformError CannotCreate() const;
    PlatformError CannotWrite() const;

    QString path_;
    std::string target_;    // the path with links at its end resolved
    std::string dir_;
    std::string tempPath_;  // empty while the new file has no name
    int fd_ = -1;
};
