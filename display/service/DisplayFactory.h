#pragma once

#include <memory>

#include "display/service/DisplayService.h"

// The display the program runs on: RandR when Qt runs on X and the server switches modes,
// otherwise a display whose size cannot be changed. On a Wayland session its frame gate lets
// the compositor pace renders' frames (WaylandFrameGate.h). Once Qt runs, this is the
// one place that asks which platform it runs on; the rest of the program asks the service.
// Needs the QGuiApplication to exist.
std::unique_ptr<DisplayService> MakeDisplayService();
