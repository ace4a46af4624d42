/*
 * Words an orbit's outcome in Russian, with StepsWord picking the noun form that agrees with the
 * step count or limit.
 */
#include "core/OrbitText.h"

namespace kestrane {

std::string StepsWord(int n)
{
    const int lastTwo = n % 100;
    const int last = n % 10;
    if (last == 1 && lastTwo != 11)
        return "шаг";
    // 112 ends in 2, but its lastTwo of 12 sends it on to the last form; 122 stays here.
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return "шага";
    return "шагов";
}

std::string OrbitOutcome(const Orbit& orbit)
{
    switch (orbit.end) {
    case OrbitEnd::Escaped:
        return "уходит за " + std::to_string(orbit.count) + " " + StepsWord(orbit.count);
    case OrbitEnd::Cycle:
        return "период " + std::to_string(orbit.period);
    case OrbitEnd::Limit:
        break;
    }
    return "не уходит за " + std::to_string(orbit.limit) + " " + StepsWord(orbit.limit) + ", период не найден";
}

}  // namespace kestrane
