#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A headless Wayland compositor of its own for one test or benchmark, with a private runtime
// folder: weston (pixman renderer) or GNOME's mutter (in a D-Bus session of its own).
class WaylandSession {
public:
    enum class Compositor { Weston, Mutter };

    // One output of `width` x `height` device pixels at the given scale; Ok() tells whether it
    // came up.
    WaylandSession(Compositor compositor, int width, int height, int scale = 1);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool Ok() const { return failure_.empty(); }
    // Why it did not come up.
    const std::string& Failure() const { return failure_; }
    // What a Qt client needs to be a native Wayland client of this compositor.
    std::vector<std::string> Environment() const;

private:
    pid_t pid_ = -1;
    std::string runtimeDir_;
    std::string socket_;
    std::string failure_;
};
