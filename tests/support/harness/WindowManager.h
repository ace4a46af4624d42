#pragma once

#include <memory>
#include <string>

#include "tests/support/harness/Process.h"

namespace harness {

// An X window manager on a display the test started, with a settings folder of its own that
// goes with it: Openbox, or xfwm4 (in a D-Bus session of its own, for xfconf).
class WindowManager {
public:
    enum class Kind { Openbox, Xfwm4 };

    WindowManager(const std::string& display, Kind kind);
    // By its program's name, "openbox" or "xfwm4".
    WindowManager(const std::string& display, const std::string& name);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Started() const { return process_ && process_->Started(); }

private:
    std::string home_;
    std::unique_ptr<Process> process_;
};

} // namespace harness
