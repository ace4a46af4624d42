#pragma once

#include <memory>

#include "toolkit/FrameGate.h"

// On a Wayland session, tells the program's frame pacing whether the compositor has shown the
// last frame a render sent. Renders hold the user-interface thread, so Qt reads none of the
// compositor's events meanwhile: it never learns that a buffer was handed back, runs out of
// buffers after a few frames, and then stops until the compositor answers. The gate reads
// what has come in without waiting (buffer releases reach Qt that way), and lets a frame out
// only once the compositor has shown the one before it; otherwise the frame is skipped.
//
// For Qt running natively on Wayland (MakeDisplayService asks for it there); without Qt's
// Wayland display there is none. The gate must go before the application object does.
std::unique_ptr<FrameGate> MakeWaylandFrameGate();
