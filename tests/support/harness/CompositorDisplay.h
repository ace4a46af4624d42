#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/harness/Process.h"
#include "tests/support/harness/TestDisplay.h"

namespace harness {

// A headless Wayland compositor with a private runtime folder, whose clients are native
// Wayland clients or, through its Xwayland, X clients. Each compositor's own class says how
// it is started and when it is ready.
class CompositorDisplay : public TestDisplay {
public:
    ~CompositorDisplay() override;

protected:
    // Fails unless `program` (and, with `ownBus`, dbus-run-session; with `xwayland`,
    // Xwayland) is installed; makes the runtime folder.
    CompositorDisplay(const std::string& program, bool ownBus, bool xwayland);

    struct Launch {
        std::vector<std::string> argv;
        std::vector<std::string> environment;  // besides the runtime folder's
        // The socket it is told to make; empty: the one it names for itself (wayland-N).
        std::string socket;
        uid_t user = uid_t(-1);
        // Its log says its shell is up, when it has a shell that must be.
        std::string readyWords;
    };
    // Starts it and waits, bounded, until it takes clients.
    void Start(Launch launch);

    const std::string& RuntimeDir() const { return runtimeDir_; }
    const std::string& Program() const { return program_; }
    std::string Log() const;

private:
    std::string program_;
    bool ownBus_ = false;
    bool xwayland_ = false;
    std::unique_ptr<Process> process_;
    std::string runtimeDir_;
    std::string socket_;
    // The X display its Xwayland listens on (":1"); empty for Wayland clients.
    std::string xDisplay_;
};

// The program's full path on PATH, or empty.
std::string FindOnPath(const std::string& program);

} // namespace harness
