#pragma once

#include <string>

#include <sys/types.h>

// A small helper process that puts the user's display back when this process ends, however it
// ends: the helper waits on a socket to us and acts when the socket closes, which the kernel
// does at our exit even after SIGKILL or a crash. It is started at the first Arm, so a run
// that never switches the display starts nothing.
class DisplayGuard {
public:
    // helper: the kestrane-display-guard program; empty: HelperPath().
    explicit DisplayGuard(std::string helper = {});
    // Closes the socket and waits for the helper; an armed helper restores before it exits.
    ~DisplayGuard();

    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // From now on the helper restores the display when we end; ticket: the display's
    // RestoreTicket, which names the display and this process's place in its record. False
    // when the helper could not be started or reached.
    bool Arm(const std::string& ticket);
    // The helper does nothing when we end.
    void Disarm();

    // The helper's process id, 0 before the first Arm.
    pid_t Pid() const { return pid_; }

    // Beside the running program, and nowhere else: a path of the build machine compiled in
    // would run whatever a user of this machine put there.
    static std::string HelperPath();

private:
    bool Start();
    bool Send(const std::string& message);

    std::string helper_;
    int socket_ = -1;
    pid_t pid_ = 0;
};
