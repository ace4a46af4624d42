#include "core/Orbit.h"

#include <cmath>
#include <cstddef>

#include "core/Escape.h"

namespace kestrane {

namespace {

bool Same(const OrbitPoint& a, const OrbitPoint& b) { return a.re == b.re && a.im == b.im; }

// The orbit's last value has come back: the shortest period, and the first value from which
// the orbit repeats with it; the points after the cycle's first close are dropped.
void CloseCycle(Orbit& orbit, std::size_t earlier)
{
    const std::vector<OrbitPoint>& z = orbit.points;
    const std::size_t last = z.size() - 1;
    std::size_t period = last - earlier;
    for (std::size_t p = 1; p < period; ++p)
        if (Same(z[last - p], z[last])) {
            period = p;
            break;
        }
    std::size_t start = 0;
    while (!Same(z[start], z[start + period]))
        ++start;
    orbit.points.resize(start + period + 1);
    orbit.end = OrbitEnd::Cycle;
    orbit.exactPeriod = static_cast<int>(period);
    orbit.period = static_cast<int>(period);
    const auto near = [&](std::size_t i, std::size_t q) {
        return std::fabs(z[i + q].re - z[i].re) <= kSameInThePlane && std::fabs(z[i + q].im - z[i].im) <= kSameInThePlane;
    };
    for (std::size_t q = 1; q < period; ++q) {
        if (period % q != 0)
            continue;
        bool same = true;
        for (std::size_t i = start; i + q <= start + period && same; ++i)
            same = near(i, q);
        if (same) {
            orbit.period = static_cast<int>(q);
            break;
        }
    }
    orbit.cycleStart = static_cast<int>(start);
    orbit.count = 0;
}

}  // namespace

Orbit OrbitOf(Extended zre, Extended zim, double cre, double cim, int limit)
{
    Orbit orbit;
    orbit.limit = limit;
    std::vector<OrbitPoint>& z = orbit.points;
    z.reserve(static_cast<std::size_t>(limit) + 1);
    z.push_back({zre, zim});
    // The saved value and when it is replaced, as in EscapeCountFastFrom, so that this finds
    // a cycle at the step where the pictures' loop does.
    std::size_t saved = 0;
    int nextSave = 1;
    int n = 0;
    for (;;) {
        const Extended m = zre * zre + zim * zim;
        const Extended re = (zre * zre - zim * zim) + cre;
        zim = (zre * 2) * zim + cim;
        zre = re;
        ++n;
        z.push_back({zre, zim});
        if (n == limit) {
            // Black whatever comes now. A value that has come back lies on its cycle from then
            // on, so the last one repeats too; none can after the bound was reached.
            if (m < kEscapeBound)
                for (std::size_t k = z.size() - 1; k-- > 0;)
                    if (Same(z[k], z.back())) {
                        CloseCycle(orbit, k);
                        break;
                    }
            return orbit;
        }
        if (m >= kEscapeBound) {
            orbit.end = OrbitEnd::Escaped;
            orbit.count = n;
            return orbit;
        }
        if (Same(z[saved], z.back())) {
            CloseCycle(orbit, saved);
            return orbit;
        }
        if (n == nextSave) {
            saved = z.size() - 1;
            nextSave = nextSave < 64 ? 2 * nextSave : nextSave + nextSave / 8 + 1;
        }
    }
}

}  // namespace kestrane
