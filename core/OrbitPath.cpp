#include "core/OrbitPath.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace kestrane {

namespace {

struct Spot {
    Extended x, y;
};

// Cuts the line a..b to the rectangle [lo, hi] on both axes (Liang and Barsky); false when
// nothing of it is left.
bool Clip(Spot& a, Spot& b, Extended loX, Extended hiX, Extended loY, Extended hiY)
{
    const Extended dx = b.x - a.x, dy = b.y - a.y;
    Extended t0 = 0, t1 = 1;
    const auto edge = [&](Extended p, Extended q) {
        if (p == 0)
            return q >= 0;
        const Extended t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
        return true;
    };
    if (!edge(-dx, a.x - loX) || !edge(dx, hiX - a.x) || !edge(-dy, a.y - loY) || !edge(dy, hiY - a.y))
        return false;
    const Spot start = a;
    if (t1 < 1)
        b = {start.x + t1 * dx, start.y + t1 * dy};
    if (t0 > 0)
        a = {start.x + t0 * dx, start.y + t0 * dy};
    return true;
}

// A position to half a device pixel, as one number.
std::uint64_t Half(double x, double y)
{
    const auto q = [](double v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::lround(v * 2))); };
    return q(x) << 32 | q(y);
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) { return a * 0x9E3779B97F4A7C15ull ^ (b + (a >> 29)); }

// Keeps, of the items with the same key, only the last, in their order: a later line or point
// is drawn over an earlier one in the same place anyway.
template <class T, class Key>
void KeepLast(std::vector<T>& items, Key key)
{
    std::unordered_map<std::uint64_t, std::size_t> last;
    last.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        last[key(items[i])] = i;
    if (last.size() == items.size())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (last[key(items[i])] == i)
            items[kept++] = items[i];
    items.resize(kept);
}

}  // namespace

OrbitPath TraceOrbit(const Orbit& orbit, int shown, const PlaneFrame& frame, double width, double height,
                     double margin)
{
    OrbitPath path;
    path.length = static_cast<int>(orbit.points.size());
    const std::size_t count = shown < 0 || shown > path.length ? orbit.points.size() : static_cast<std::size_t>(shown);
    const ViewWindow& w = frame.window;
    const Extended reSpan = static_cast<Extended>(w.ReMax) - w.ReMin;
    const Extended imSpan = static_cast<Extended>(w.ImMax) - w.ImMin;
    if (!(reSpan > 0) || !(imSpan > 0) || count == 0)
        return path;
    const bool cycle = orbit.end == OrbitEnd::Cycle && count == orbit.points.size();
    const auto inCycle = [&](std::size_t i) { return cycle && i >= static_cast<std::size_t>(orbit.cycleStart); };

    // The inverse of the renderers' mapping, to the middle of the pixel.
    const auto at = [&](const OrbitPoint& z) {
        return Spot{(z.re - w.ReMin) * frame.reDivisor / reSpan + 0.5L, (z.im - w.ImMin) * frame.imDivisor / imSpan + 0.5L};
    };
    const Extended loX = -margin, hiX = width + margin, loY = -margin, hiY = height + margin;
    const auto near = [&](const Spot& s) { return s.x >= loX && s.x <= hiX && s.y >= loY && s.y <= hiY; };

    Spot previous = at(orbit.points[0]);
    for (std::size_t i = 0; i < count; ++i) {
        const Spot here = at(orbit.points[i]);
        if (std::isfinite(here.x) && std::isfinite(here.y)) {
            if (near(here))
                path.marks.push_back({static_cast<double>(here.x), static_cast<double>(here.y), static_cast<int>(i),
                                      inCycle(i)});
            Spot a = previous, b = here;
            if (i > 0 && std::isfinite(a.x) && std::isfinite(a.y) && Clip(a, b, loX, hiX, loY, hiY))
                path.segments.push_back({static_cast<double>(a.x), static_cast<double>(a.y), static_cast<double>(b.x),
                                         static_cast<double>(b.y), static_cast<int>(i), inCycle(i - 1)});
        }
        previous = here;
    }
    // An orbit that settles onto a cycle comes back to the same few pixels again and again:
    // each is drawn once, which keeps a long orbit as quick to paint as a short one.
    KeepLast(path.segments, [](const OrbitSegment& s) { return Mix(Half(s.x0, s.y0), Half(s.x1, s.y1)); });
    KeepLast(path.marks, [](const OrbitMark& m) { return Half(m.x, m.y); });
    return path;
}

}  // namespace kestrane
