#include "core/ViewWindow.h"

namespace kestrane {

namespace {

// One axis: start 0, 1 or 2 thirds beyond the old minimum, span one third.
void ZoomAxis(double& min, double& max, int third)
{
    const double t = static_cast<double>(
        (static_cast<Extended>(max) - static_cast<Extended>(min)) / static_cast<Extended>(3));
    if (third == 1)
        min = static_cast<double>(static_cast<Extended>(min) + static_cast<Extended>(t));
    else if (third == 2)
        min = static_cast<double>(static_cast<Extended>(2) * static_cast<Extended>(t)
                                  + static_cast<Extended>(min));
    max = static_cast<double>(static_cast<Extended>(min) + static_cast<Extended>(t));
}

}  // namespace

void ApplyZoomCell(ViewWindow& window, std::uint8_t code, const ViewWindow& defaults)
{
    if (code == 0) {
        window = defaults;
        return;
    }
    if (code > 9)
        return;
    const int c = (code - 1) % 3;
    const int r = (code - 1) / 3;
    // Each axis takes its third from its own old bounds, so the order of the axes
    // cannot change the result.
    ZoomAxis(window.ImMin, window.ImMax, r);
    ZoomAxis(window.ReMin, window.ReMax, c);
}

}  // namespace kestrane
