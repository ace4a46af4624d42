#pragma once

#include <sys/types.h>

namespace harness {

// Waits until the process with this id has ended (it need not be our child). Taken while
// the process is known to be alive, so the id names that very process. False if it did not
// end within the bound, which only keeps a broken process from hanging the run.
class ProcessEnd {
public:
    explicit ProcessEnd(pid_t pid);
    ~ProcessEnd();
    ProcessEnd(const ProcessEnd&) = delete;
    ProcessEnd& operator=(const ProcessEnd&) = delete;
    bool Wait();

private:
    int fd_ = -1;
};

} // namespace harness
