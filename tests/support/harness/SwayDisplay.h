#pragma once

#include "tests/support/harness/CompositorDisplay.h"

namespace harness {

// sway, a tiling compositor, headless and drawn in memory: one output of `width` x `height`
// device pixels at the given scale, and no bar.
class SwayDisplay : public CompositorDisplay {
public:
    SwayDisplay(int width, int height, int scale = 1, bool xwayland = false);
};

} // namespace harness
