/*
 * A signal travels from the handler through a socket pair to a QSocketNotifier, whose activation
 * lets Drain emit Received on the loop's thread. The same byte also goes down a pipe to a watch
 * thread, which ends the process when the loop is too slow. The handler reaches the instance only
 * through the file-scope variables, so the constructor fills them before it installs the handler,
 * and the destructor puts the earlier handlers back before it clears them.
 */
#include "display/restore/ExitSignals.h"

#include <atomic>
#include <cerrno>
#include <chrono>

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t watchEnd = -1;
volatile sig_atomic_t pending = 0;
// The signal the loop's thread has taken up, for the watch.
std::atomic<int> takenUp{0};
ExitSignals* instance = nullptr;

void OnSignal(int signal)
{
    const int savedErrno = errno;
    // A set pending means the first signal was not served yet. The raised signal stays blocked
    // while its own handler runs, so the default action ends the process when this handler
    // returns.
    if (pending) {
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal);
    }
    pending = signal;
    const char byte = char(signal);
    if (writeEnd >= 0)
        send(writeEnd, &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (watchEnd >= 0)
        (void)!write(watchEnd, &byte, 1);
    errno = savedErrno;
}

// Waits up to `ms` for the watch pipe to close; true when it did (the instance went).
bool ClosedWithin(int fd, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The time left is worked out anew each round, so neither EINTR nor further bytes extend
        // the wait: a byte after 100 of 250 ms leaves a poll of 150.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, int(left.count()));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0) {
            char bytes[16];
            // Further signals: the handler deals with a second one itself.
            if (read(fd, bytes, sizeof bytes) == 0)
                return true;
        }
    }
}

void Watch(int fd)
{
    // The signals go to the program's other threads; this one only waits.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    char byte = 0;
    for (;;) {
        const ssize_t n = read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file: the instance closed its write end before a signal came.
        if (n <= 0)
            return;
        break;
    }
    const int signal = static_cast<unsigned char>(byte);
    // Two stages: 250 ms for Drain to set takenUp, then 450 - 250 = 200 ms more for the process to
    // end. Without takenUp the second stage is skipped, and SIGTERM (15) gives status 143.
    if (ClosedWithin(fd, ExitSignals::kTakeUpMs))
        return;
    if (takenUp.load() != 0 && ClosedWithin(fd, ExitSignals::kEndMs - ExitSignals::kTakeUpMs))
        return;
    _exit(128 + signal);
}

} // namespace

ExitSignals::ExitSignals(QObject* parent) : QObject(parent)
{
    // Without the socket pair no handler is installed, so the signals keep their earlier actions.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0)
        return;
    if (pipe2(watch_, O_CLOEXEC) == 0) {
        // The handler must never block on a full pipe.
        fcntl(watch_[1], F_SETFL, O_NONBLOCK);
        watcher_ = std::thread(Watch, watch_[0]);
        watchEnd = watch_[1];
    }
    pending = 0;
    takenUp = 0;
    writeEnd = sockets_[0];
    instance = this;
    notifier_ = new QSocketNotifier(sockets_[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ExitSignals::Drain);

    for (size_t i = 0; i < std::size(Watched); ++i) {
        struct sigaction current = {};
        sigaction(Watched[i], nullptr, &current);
        if (current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed_[i] = sigaction(Watched[i], &action, &previous_[i]) == 0;
    }
}

ExitSignals::~ExitSignals()
{
    for (size_t i = 0; i < std::size(Watched); ++i)
        if (installed_[i])
            sigaction(Watched[i], &previous_[i], nullptr);
    writeEnd = -1;
    watchEnd = -1;
    if (instance == this)
        instance = nullptr;
    // Closing the write end ends the watch thread's read, so the join returns. The read end must
    // stay open until then, as the thread still uses it.
    if (watch_[1] >= 0)
        close(watch_[1]);
    if (watcher_.joinable())
        watcher_.join();
    if (watch_[0] >= 0)
        close(watch_[0]);
    for (int fd : sockets_)
        if (fd >= 0)
            close(fd);
}

ExitSignals* ExitSignals::Current()
{
    return instance;
}

void ExitSignals::ServePending()
{
    if (pending && instance == this)
        Drain();
}

void ExitSignals::Drain()
{
    char bytes[16];
    ssize_t n = 0;
    int last = 0;
    while ((n = read(sockets_[1], bytes, sizeof bytes)) > 0)
        last = bytes[n - 1];
    // The handler notes the signal before it writes the byte, so a signal served between the
    // two is not lost.
    const int signal = pending ? int(pending) : last;
    // Cleared before Received is emitted, so a signal that arrives while the slots run counts as a
    // first one again.
    pending = 0;
    if (signal != 0) {
        // Set before the slots run, so that the watch grants them the longer limit.
        takenUp = signal;
        emit Received(signal);
    }
}

#include "moc_ExitSignals.cpp"
