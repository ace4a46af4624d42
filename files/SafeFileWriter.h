#pragma once

#include <QByteArray>
#include <QString>

// Writes `data` as the whole content of the file at `path`, creating it or replacing it.
//
// The data goes to a new file beside the target first, is flushed to the disk and only then
// renamed over the target, so a failure part-way (a full disk, a size limit) never leaves a
// truncated file and never harms the file that was there before. The new file has no name
// until it is complete where the filesystem allows (O_TMPFILE), so a save that is killed leaves
// nothing behind. Elsewhere (FAT, most FUSE mounts) it has a temporary name that only this
// program makes (SaveTemporary.h) and is locked while the save runs; a later save into the same
// folder removes such files once they are a minute old and no save holds them, and no other
// file. A replaced file keeps its permission bits and owner where the file system and the user
// allow; where they cannot be set (FAT, FUSE) the save goes on without them. When `path` is a
// symbolic link, the file it points to is replaced and the link stays. The path is used as it
// stands: no shell, no expansion of any kind.
//
// Throws PlatformError:
//   "Cannot create file <path>" when the file cannot be created or replaced: missing or
//       unwritable folder, invalid name, an existing file that is write-protected, a folder
//       or a device at that path; nothing is changed on disk;
//   "Cannot write file <path>" when writing fails after that; the new data is discarded and
//       the old file, if any, stays as it was.
void WriteFileSafely(const QString& path, const QByteArray& data);
