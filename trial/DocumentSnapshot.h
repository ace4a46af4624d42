#pragma once

#include <optional>

#include <QHash>

#include "trial/DocumentSource.h"

// The files of a document as they were read once: the answer to every read, a missing file's
// included, by the path asked for. Read() answers from here alone and never looks at the folder
// again, so whoever reads a snapshot sees exactly the bytes everyone else who read it saw.
// A path that was never read counts as missing.
class DocumentSnapshot : public DocumentSource {
public:
    std::optional<QByteArray> Read(const QString& folder, const QString& path, qint64 maxBytes) override;

    // The answer recorded for `path`, if it was read.
    bool Has(const QString& path) const { return files_.contains(path); }
    void Record(const QString& path, const std::optional<QByteArray>& data);
    // The bytes of every file recorded.
    qint64 Bytes() const { return bytes_; }

private:
    QHash<QString, std::optional<QByteArray>> files_;
    qint64 bytes_ = 0;
};
