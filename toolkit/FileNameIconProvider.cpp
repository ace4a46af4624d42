/*
 * Picks icons and type names from a file's name and kind, without reading its contents.
 */
#include "toolkit/FileNameIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

QMimeType MimeTypeByName(const QFileInfo& info)
{
    // Passing the bare name with MatchExtension keeps the lookup to name patterns.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

QIcon FileNameIconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir())
        return icon(QAbstractFileIconProvider::Folder);
    const QIcon themed = QIcon::fromTheme(MimeTypeByName(info).iconName());
    // A theme may lack an icon for the type; the generic file icon then stands in.
    return themed.isNull() ? icon(QAbstractFileIconProvider::File) : themed;
}

QString FileNameIconProvider::type(const QFileInfo& info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = MimeTypeByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
