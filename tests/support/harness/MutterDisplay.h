#pragma once

#include "tests/support/harness/CompositorDisplay.h"

namespace harness {

// GNOME's mutter, headless, in a D-Bus session of its own: one virtual monitor of `width` x
// `height` pixels.
class MutterDisplay : public CompositorDisplay {
public:
    MutterDisplay(int width, int height, bool xwayland = false);
};

} // namespace harness
