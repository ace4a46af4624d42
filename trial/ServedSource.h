#pragma once

#include "trial/DocumentSource.h"

// The trial helper's side of the channel (TrialChannel.h): every file is asked of the program.
// A channel that fails answers nothing from then on.
class ServedSource : public DocumentSource {
public:
    explicit ServedSource(int fd) : fd_(fd) {}
    std::optional<QByteArray> Read(const QString& folder, const QString& path, qint64 maxBytes) override;

private:
    int fd_;
};
