#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// The trial helper reads the files of the document it tries through the program, on a socket
// given to it as descriptor kTrialChannel, never from the folder itself: the program reads each
// file once, keeps the bytes, and shows the document from exactly those bytes once the trial has
// passed (see TrialFileServer). A request is a frame of the largest size wanted (8 bytes), the
// folder the file must lie in and its path (UTF-8, split by a zero byte); an answer is a
// frame of the file's bytes, or of none with the mark kMissingFile. Both sides are blocking.
constexpr int kTrialChannel = 3;

struct TrialRequest {
    QString folder;
    QString path;
    qint64 maxBytes = 0;
};

// A request's frame is small; anything longer is no request.
constexpr qint64 kMaxTrialRequestBytes = 64 * 1024;

bool WriteTrialRequest(int fd, const TrialRequest& request);
std::optional<TrialRequest> ReadTrialRequest(int fd);
bool WriteTrialAnswer(int fd, const std::optional<QByteArray>& data);
// Nothing (in `ok` false) when the channel failed; an answer longer than maxBytes fails it.
std::optional<QByteArray> ReadTrialAnswer(int fd, qint64 maxBytes, bool& ok);
