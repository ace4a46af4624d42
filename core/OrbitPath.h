#pragma once

#include <vector>

#include "core/Orbit.h"
#include "core/ViewWindow.h"

namespace kestrane {

// How a picture lays the plane on its pixels: column i holds MapAxis(window.ReMin,
// window.ReMax, i, reDivisor), row j MapAxis(window.ImMin, window.ImMax, j, imDivisor).
struct PlaneFrame {
    ViewWindow window;
    int reDivisor = 1;
    int imDivisor = 1;
};

// A line of the orbit on a picture, from the point before `step` to point `step`, in device
// pixels (x to the right, y down, the pixel's middle at +0.5).
struct OrbitSegment {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int step = 0;
    bool inCycle = false;
};

// A point of the orbit that lies on the picture or near it.
struct OrbitMark {
    double x = 0, y = 0;
    int index = 0;
    bool inCycle = false;
};

// The orbit as lines and points on one picture. Lines are cut to the picture grown by a
// margin: an escaping orbit's last values lie up to about 1e16 pixels away, too far for a
// painter's coordinates.
struct OrbitPath {
    std::vector<OrbitSegment> segments;
    std::vector<OrbitMark> marks;
    int length = 0;  // points of the whole orbit, shown or not: colours run along them
};

// The first `shown` points of `orbit` (all when shown < 0 or beyond its end) on a picture of
// width x height device pixels laid out by `frame`. The cycle is marked only once all of the
// orbit is shown. Lines and points that fall within half a pixel of a later one are
// left out, the later one kept. A window of no width or height gives no path.
OrbitPath TraceOrbit(const Orbit& orbit, int shown, const PlaneFrame& frame, double width, double height,
                     double margin);

}  // namespace kestrane
