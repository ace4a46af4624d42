#pragma once

#include <cstdint>

#include "core/Extended.h"

namespace kestrane {

// A rectangle of the complex plane: column 0 holds ReMin, row 0 (the top row) ImMin.
// Stored imaginary parts are the negatives of what the user is shown.
struct ViewWindow {
    double ReMin = 0;
    double ReMax = 0;
    double ImMin = 0;
    double ImMax = 0;

    friend bool operator==(const ViewWindow&, const ViewWindow&) = default;
};

inline constexpr ViewWindow kMandelDefaultWindow{-2.25, 0.75, -1.5001, 1.5};
inline constexpr ViewWindow kJuliaDefaultWindow{-1.6, 1.6, -1.5, 1.5};

// Plane coordinate of pixel index i on an axis of divisor d:
// ((max - min) * i) / d + min, each operation in extended precision, in this order.
inline Extended MapAxis(double min, double max, int i, int d)
{
    return ((static_cast<Extended>(max) - static_cast<Extended>(min)) * static_cast<Extended>(i))
               / static_cast<Extended>(d)
           + static_cast<Extended>(min);
}

// Moves `window` into one ninth of itself (codes 1..9, row by row from the top left) or
// back to `defaults` (code 0). Each new bound is computed in extended precision and rounded
// to double as it is stored; the new maximum is the stored new minimum plus the third,
// so after a step to the last third the maximum may differ from the old one in the last place.
void ApplyZoomCell(ViewWindow& window, std::uint8_t code, const ViewWindow& defaults);

}  // namespace kestrane
