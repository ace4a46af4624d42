/*
 * Answers the helper's file requests on a thread of its own, from a snapshot filled on demand. The
 * thread loops until a request cannot be read or an answer cannot be written, then sets done under
 * the mutex and wakes whoever waits in Finish() or the destructor. The state lives in Shared,
 * which the server and the thread both own, so either may outlast the other.
 */
#include "trial/TrialFileServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

#include "trial/DocumentSnapshot.h"
#include "trial/FolderSource.h"
#include "trial/TrialChannel.h"

namespace {

std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The descriptor is closed only when the last owner lets go, so a detached thread never uses a
// number that has been closed here and handed out again.
struct TrialFileServer::Shared {
    ~Shared()
    {
        if (fd >= 0)
            close(fd);
    }
    int fd = -1;
    QString document;
    QString folder;
    std::shared_ptr<DocumentSnapshot> snapshot = std::make_shared<DocumentSnapshot>();
    // When the read under way began (steady clock, ns), or 0.
    std::atomic<std::int64_t> readingSince{0};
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
        // Without a folder only the document's exact path is allowed; with one, the folder must
        // match exactly, and the disk read is given it to keep the path inside.
        const bool allowed = request->folder.isEmpty() ? request->path == shared->document
                                                       : request->folder == shared->folder;
        std::optional<QByteArray> data;
        if (allowed) {
            if (!snapshot.Has(request->path)) {
                const qint64 left = TrialFileServer::kMaxAllBytes - snapshot.Bytes();
                std::optional<QByteArray> read;
                // Only paths not yet in the snapshot count as requests. With 40 MiB held, a 16 MiB
                // request may read just the 8 MiB left.
                if (++requests <= TrialFileServer::kMaxRequests && left > 0) {
                    shared->readingSince = Now();
                    read = disk.Read(request->folder, request->path, std::min(maxBytes, left));
                    shared->readingSince = 0;
                }
                // A failed read or a reached limit is recorded as well, with no data.
                snapshot.Record(request->path, read);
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
    // Started last, as the thread uses the fields set above.
    thread_ = std::thread(Serve, shared_);
}

TrialFileServer::~TrialFileServer()
{
    // Wakes a thread blocked on the socket, though not one inside a disk read, hence the bounded
    // wait below.
    shutdown(shared_->fd, SHUT_RDWR);
    std::unique_lock lock(shared_->mutex);
    const bool done = shared_->ended.wait_for(lock, std::chrono::milliseconds(200), [this] { return shared_->done; });
    lock.unlock();
    if (done)
        thread_.join();
    else
        thread_.detach();
}

qint64 TrialFileServer::ReadingForMs() const
{
    const std::int64_t since = shared_->readingSince;
    // At least 1 during a read: 400000 ns would otherwise round down to 0, which means no read.
    return since == 0 ? 0 : std::max<qint64>(1, (Now() - since) / 1000000);
}

std::shared_ptr<DocumentSnapshot> TrialFileServer::Finish(int ms)
{
    std::unique_lock lock(shared_->mutex);
    // Once done is seen under the mutex, the thread no longer writes to the snapshot.
    if (!shared_->ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return shared_->done; }))
        return nullptr;
    return shared_->snapshot;
}
