#pragma once

#include <string>

#include "core/Orbit.h"

namespace kestrane {

// "шаг", "шага" or "шагов", as Russian counts n steps: 1, 21 шаг; 2 to 4, 22 шага; 5 to 20,
// 25 шагов.
std::string StepsWord(int n);

// What the status line says of an orbit (UTF-8): «период 3», «уходит за 17 шагов», or, for
// one that neither escapes nor closes a cycle within the colour count, «не уходит за 32 шага,
// период не найден».
std::string OrbitOutcome(const Orbit& orbit);

}  // namespace kestrane
