/*
 * Holds a pidfd from construction on, which polls readable once that process ends; if it could not
 * be opened, Wait returns false immediately.
 */
#include "tests/support/harness/ProcessEnd.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace harness {

ProcessEnd::ProcessEnd(pid_t pid) : fd_(pid > 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1) {}

ProcessEnd::~ProcessEnd()
{
    if (fd_ >= 0)
        close(fd_);
}

bool ProcessEnd::Wait()
{
    if (fd_ < 0)
        return false;
    pollfd done = {fd_, POLLIN, 0};
    return poll(&done, 1, 120000) == 1;
}

} // namespace harness
