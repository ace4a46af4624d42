#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A headless Wayland compositor of its own for one test or benchmark, with a private runtime
// folder: weston (pixman renderer), GNOME's mutter (in a D-Bus session of its own), sway
// (a tiling compositor) or KDE's KWin (virtual backend, in a D-Bus session of its own). Each
// can also take X clients, through Xwayland.
class WaylandSession {
public:
    enum class Compositor { Weston, Mutter, Sway, KWin };

    // One output of `width` x `height` device pixels at the given scale; Ok() tells whether it
    // came up. With `xwayland` (weston only) its clients are X clients of Xwayland.
    WaylandSession(Compositor compositor, int width, int height, int scale = 1, bool xwayland = false);
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool Ok() const { return failure_.empty(); }
    // Why it did not come up.
    const std::string& Failure() const { return failure_; }
    // What a Qt client needs to be a native Wayland client of this compositor, or an X client
    // of its Xwayland.
    std::vector<std::string> Environment() const;

private:
    pid_t pid_ = -1;
    std::string runtimeDir_;
    std::string socket_;
    // The X display weston's Xwayland listens on (":1"); empty for Wayland clients.
    std::string xDisplay_;
    std::string failure_;
};
