/*
 * Carries a signal from its handler to the Qt event loop. OnSignal notes it in pending and sends
 * one byte into a socket pair; the notifier on the other end wakes the loop, and Drain empties the
 * socket and emits Received. ServePending takes the same path without waiting for the loop. The
 * handler is a plain function, so it finds the socket through file-level variables.
 */
#include "ExitSignals.h"

#include <cerrno>

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t pending = 0;
ExitSignals* instance = nullptr;

void OnSignal(int signal)
{
    const int savedErrno = errno;
    // A signal is blocked while its own handler runs, so the raised one is delivered when this
    // returns, by then with the default action.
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
    errno = savedErrno;
}

} // namespace

ExitSignals::ExitSignals(QObject* parent) : QObject(parent)
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0)
        return;
    pending = 0;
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
    // Handlers go back before the sockets close, so none of them writes to a closed or reused
    // descriptor.
    for (size_t i = 0; i < std::size(Watched); ++i)
        if (installed_[i])
            sigaction(Watched[i], &previous_[i], nullptr);
    writeEnd = -1;
    if (instance == this)
        instance = nullptr;
    for (int fd : sockets_)
        if (fd >= 0)
            close(fd);
}

void ExitSignals::ServePending()
{
    if (pending && instance)
        instance->Drain();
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
    // Cleared before emitting, so a signal that comes while the slots run counts as a first one.
    pending = 0;
    if (signal != 0)
        emit Received(signal);
}

#include "moc_ExitSignals.cpp"
