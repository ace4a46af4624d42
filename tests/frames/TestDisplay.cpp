/*
 * Starts the display a Room asks for and gathers the variables a client needs to reach it. A
 * compositor kind goes to WaylandSession, the Xvfb kind to XvfbSession. Both paths report trouble
 * through failure_, so Ok() has to be checked before the environment is used.
 */
#include "tests/frames/TestDisplay.h"

#include <cstdlib>

#include "tests/e2e/XvfbSession.h"
#include "tests/frames/WaylandSession.h"

TestDisplay::TestDisplay(const Room& room)
{
    if (room.kind != Kind::Xvfb) {
        const auto compositor = room.kind == Kind::Mutter ? WaylandSession::Compositor::Mutter
                                : room.kind == Kind::Sway ? WaylandSession::Compositor::Sway
                                : room.kind == Kind::KWin ? WaylandSession::Compositor::KWin
                                                          : WaylandSession::Compositor::Weston;
        wayland_ = std::make_unique<WaylandSession>(compositor, room.width, room.height, room.scale,
                                                    room.xwayland);
        failure_ = wayland_->Failure();
        if (Ok())
            environment_ = wayland_->Environment();
        return;
    }
    x_ = std::make_unique<XvfbSession>(room.width, room.height);
    if (!x_->Ok()) {
        failure_ = "no virtual X server (Xvfb) could be started here";
        return;
    }
    environment_ = {"DISPLAY=" + x_->Name(), "QT_QPA_PLATFORM=xcb"};
    if (!room.xftDpi) {
        environment_.push_back("QT_SCALE_FACTOR=" + std::to_string(room.scale));
        return;
    }
    // Needs the server already running; 96 is the unscaled DPI, so scale 2 merges 192.
    const std::string merge =
        "echo 'Xft.dpi: " + std::to_string(96 * room.scale) + "' | DISPLAY=" + x_->Name() + " xrdb -merge";
    if (std::system(merge.c_str()) != 0)
        failure_ = "xrdb could not set Xft.dpi";
}

// Defined here, where the session types are complete, as unique_ptr needs to delete them.
TestDisplay::~TestDisplay() = default;
