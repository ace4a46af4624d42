#pragma once

#include <memory>

#include "DisplayService.h"

// The display the program runs on: RandR when Qt runs on X and the server switches modes,
// otherwise a display whose size cannot be changed. Needs the QGuiApplication to exist.
std::unique_ptr<DisplayService> MakeDisplayService();
