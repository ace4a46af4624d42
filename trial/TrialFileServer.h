#pragma once

#include <memory>
#include <thread>

#include <QString>

class DocumentSnapshot;

// The program's side of the trial channel (TrialChannel.h). A thread of its own answers the
// helper's requests while the window goes on with its work, reading each file once from the
// folder into a snapshot; a file asked for again is answered from the snapshot. It answers
// for `document` itself when asked without a folder, and for files that lie inside `folder`
// when asked with that folder, and for nothing else, within kMaxAllBytes for all files; the
// helper can thus read no more than the window would.
class TrialFileServer {
public:
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static constexpr qint64 kMaxAllBytes = 48 * 1024 * 1024;
    static constexpr int kMaxRequests = 100000;

    // fd: the program's end of the channel, owned from here on.
    TrialFileServer(int fd, const QString& document, const QString& folder);
    // Ends the channel. A thread still inside a read of the folder (a stalled network or FUSE
    // file) is left to end by itself; nothing of it is used.
    ~TrialFileServer();
    TrialFileServer(const TrialFileServer&) = delete;
    TrialFileServer& operator=(const TrialFileServer&) = delete;

    // How long the thread has been inside one read of the folder, in milliseconds; 0 while
    // it is not reading. A read that does not come back (a stalled share) shows here.
    qint64 ReadingForMs() const;

    // Once the helper has ended: waits up to `ms` for the thread to see the channel close and
    // gives the snapshot, complete; none when the thread did not end in time.
    std::shared_ptr<DocumentSnapshot> Finish(int ms);

private:
    struct Shared;
    static void Serve(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
