#pragma once

#include "tests/support/harness/CompositorDisplay.h"

namespace harness {

// Headless weston with the pixman renderer: one output of `width` x `height` device pixels at
// the given scale; its panel reserves the top of the output.
class WestonDisplay : public CompositorDisplay {
public:
    WestonDisplay(int width, int height, int scale = 1, bool xwayland = false);
};

} // namespace harness
