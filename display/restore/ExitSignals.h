#pragma once

#include <csignal>
#include <thread>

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
//
// The loop's thread may be anywhere when the signal comes: inside a library call that takes
// seconds, or not yet in the loop at all during start-up. So a watch thread waits beside it:
// when the loop's thread has not taken the signal up within kTakeUpMs, or the process has not
// ended within kEndMs, the watch ends the process with the signal's status (128 + signal)
// without running anything more of it. The display guard, which acts on every ending, then puts
// the display back, and the helpers the program started die with it. An instance destroyed in
// time (the program ending by itself) stops its watch.
class ExitSignals : public QObject {
    Q_OBJECT

public:
    static constexpr int kTakeUpMs = 250;
    static constexpr int kEndMs = 450;

    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    // The instance in force, or none.
    static ExitSignals* Current();

    // When a signal has come and not been served, serves it now, on the calling (the loop's)
    // thread: Received is emitted before this returns.
    void ServePending();

signals:
    void Received(int signal);

private:
    void Drain();

    static constexpr int Watched[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction previous_[std::size(Watched)] = {};
    bool installed_[std::size(Watched)] = {};
    int sockets_[2] = {-1, -1};
    int watch_[2] = {-1, -1};
    std::thread watcher_;
    QSocketNotifier* notifier_ = nullptr;
};
