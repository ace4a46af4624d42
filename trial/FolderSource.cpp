/*
 * Reads a document's files straight from disk, through the folder-bound reader when a folder is
 * given.
 */
#include "trial/FolderSource.h"

#include "files/RegularFile.h"

std::optional<QByteArray> FolderSource::Read(const QString& folder, const QString& path, qint64 maxBytes)
{
    if (path.isEmpty())
        return std::nullopt;
    return folder.isEmpty() ? ReadRegularFile(path, maxBytes) : ReadRegularFileIn(folder, path, maxBytes);
}
