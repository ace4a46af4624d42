#pragma once

#include "trial/DocumentSource.h"

// The files as they are on disk now, read with the bounds of RegularFile.h.
class FolderSource : public DocumentSource {
public:
    std::optional<QByteArray> Read(const QString& folder, const QString& path, qint64 maxBytes) override;
};
