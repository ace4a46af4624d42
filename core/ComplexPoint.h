#pragma once

namespace kestrane {

// One plane point of the Mandelbrot picture, exactly the doubles its render iterated with.
struct ComplexPoint {
    double Re = 0;
    double Im = 0;
};

}  // namespace kestrane
