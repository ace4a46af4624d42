#pragma once

#include "tests/support/harness/CompositorDisplay.h"

namespace harness {

// KDE's KWin on its virtual backend, in a D-Bus session of its own: one output of `width` x
// `height` device pixels at the given scale.
class KWinDisplay : public CompositorDisplay {
public:
    KWinDisplay(int width, int height, int scale = 1, bool xwayland = false);
};

} // namespace harness
