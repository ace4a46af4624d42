#pragma once

#include <functional>
#include <memory>

#include "display/restore/DisplayGuard.h"
#include "display/restore/DisplayRestorer.h"
#include "display/restore/ExitSignals.h"

// Every ending the program can see or not: an exit signal runs the restore in the event loop
// and quits (the program's ExitSignals where it made them before, else its own); anything else (SIGKILL, a crash, std::terminate, a lost X connection, an exit
// that skips the close handler) is left to the guard process, armed before every switch.
class ExitRestorer : public DisplayRestorer {
public:
    // restore: puts the user's display back; called from the event loop on an exit signal.
    explicit ExitRestorer(std::function<void()> restore);
    ~ExitRestorer() override;

    void Arm(const std::string& ticket) override;
    void Disarm() override;

    pid_t GuardPid() const { return guard_.Pid(); }

private:
    std::function<void()> restore_;
    DisplayGuard guard_;
    std::unique_ptr<ExitSignals> ownSignals_;
    QMetaObject::Connection served_;
};
