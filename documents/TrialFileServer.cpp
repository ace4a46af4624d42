/*
 * Answers file requests that arrive over a socket, on a thread of its own, and records what was
 * read in a snapshot. Serve runs until a request can't be read or an answer can't be written, then
 * sets `done` under the mutex and signals `ended`, which Finish and the destructor wait on. Object
 * and thread each hold a reference to the shared state, so either may outlast the other.
 */
#include "TrialFileServer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

#include "DocumentSnapshot.h"
#include "FolderSource.h"
#include "TrialChannel.h"

struct TrialFileServer::Shared {
    // Runs when the last reference goes, so the descriptor's number can't be reused while the
    // thread still reads from it.
    ~Shared()
    {
        if (fd >= 0)
            close(fd);
    }
    int fd = -1;
    QString document;
    QString folder;
    std::shared_ptr<DocumentSnapshot> snapshot = std::make_shared<DocumentSnapshot>();
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

void TrialFileServer::Serve(const std::shared_ptr<Shared>& shared)
{
    FolderSource disk;
    DocumentSnapshot& snapshot = *shared->snapshot;
    int requests = 0;
    while (std::optional<TrialRequest> request = ReadTrialRequest(shared->fd)) {
        const qint64 maxBytes = std::min(request->maxBytes, TrialFileServer::kMaxFileBytes);
        // An empty folder stands for the document itself, whose path must match exactly.
        const bool allowed = request->folder.isEmpty() ? request->path == shared->document
                                                       : request->folder == shared->folder;
        std::optional<QByteArray> data;
        if (allowed) {
            if (!snapshot.Has(request->path)) {
                const qint64 left = TrialFileServer::kMaxAllBytes - snapshot.Bytes();
                // Only paths not yet in the snapshot count as requests; past the count or the byte
                // total, an empty result is recorded without touching the disk.
                snapshot.Record(request->path, ++requests <= TrialFileServer::kMaxRequests && left > 0
                                                   ? disk.Read(request->folder, request->path, std::min(maxBytes, left))
                                                   : std::nullopt);
            }
            data = snapshot.Read(request->folder, request->path, maxBytes);
        }
        if (!WriteTrialAnswer(shared->fd, data))
            break;
    }
    std::lock_guard lock(shared->mutex);
    shared->done = true;
    shared->ended.notify_all();
}

TrialFileServer::TrialFileServer(int fd, const QString& document, const QString& folder)
    : shared_(std::make_shared<Shared>())
{
    shared_->fd = fd;
    shared_->document = document;
    shared_->folder = folder;
    thread_ = std::thread(Serve, shared_);
}

TrialFileServer::~TrialFileServer()
{
    // Shutting down, rather than closing, wakes a thread blocked on the socket; it has to come
    // before the wait.
    shutdown(shared_->fd, SHUT_RDWR);
    std::unique_lock lock(shared_->mutex);
    const bool done = shared_->ended.wait_for(lock, std::chrono::milliseconds(200), [this] { return shared_->done; });
    lock.unlock();
    if (done)
        thread_.join();
    else
        thread_.detach();
}

std::shared_ptr<DocumentSnapshot> TrialFileServer::Finish(int ms)
{
    std::unique_lock lock(shared_->mutex);
    // On a timeout the thread may still be filling the snapshot, so it isn't handed out.
    if (!shared_->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return shared_->done; }))
        return nullptr;
    return shared_->snapshot;
}
