#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Where the documents' files come from: the folder itself, or bytes read from it once before
// (a snapshot), or the program, for the trial helper. Whatever the source, a file is given only
// when it is a regular file within `maxBytes` that lies inside `folder` (a canonical path)
// after every link is resolved; an empty folder asks for a start-up document itself.
class DocumentSource {
public:
    virtual ~DocumentSource() = default;
    virtual std::optional<QByteArray> Read(const QString& folder, const QString& path, qint64 maxBytes) = 0;
};
