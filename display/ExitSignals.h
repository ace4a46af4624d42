#pragma once

#include <csignal>

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal delivered by the event loop, where the
// program may do anything it likes (set the display back, quit). The signal handler only
// writes a byte to a socket that the loop watches. Work that holds the loop for long (a
// render) serves a pending signal itself between two of its steps (ServePending), so the
// program ends within a step. A second signal that arrives before the first was served ends
// the process at once with the signal's default action. One instance at a time; its
// destruction puts the earlier handlers back. Signals that were ignored when it was made stay
// ignored.
class ExitSignals : public QObject {
    Q_OBJECT

public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    // When a signal has come and not been served, serves it now, on the calling (the loop's)
    // thread: Received is emitted before this returns.
    static void ServePending();

signals:
    void Received(int signal);

private:
    void Drain();

    static constexpr int Watched[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction previous_[std::size(Watched)] = {};
    bool installed_[std::size(Watched)] = {};
    int sockets_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};
