#pragma once

#include <cstddef>
#include <string>

#include "core/ComplexPoint.h"
#include "core/Extended.h"
#include "core/Palette.h"
#include "core/ViewWindow.h"

namespace kestrane {

class ColumnPool;

// The sketch's fixed plane: real -1.6 .. 1.6 left to right, imaginary -1.5 .. 1.5 top to bottom,
// both axes over the box's height.
inline constexpr ViewWindow kSketchWindow{-1.6, 1.6, -1.5, 1.5};

// Iteration limit of the sketch: 24 iterates tested, 25 meaning "did not escape".
inline constexpr int kPreviewNoEscape = 25;

// Escape count of one sketch pixel: 1 + the index of the first of z0..z23 with
// |z|^2 >= 100, or 25.
int PreviewCount(Extended zre, Extended zim, double pre, double pim);

// Draws the black-and-silver sketch of the Julia set for the stored point p into an
// H x H box, pixel (x, y) at pixels[y * stride + x]. The sketch window is fixed:
// real -1.6 .. 1.6 left to right, imaginary -1.5 .. 1.5 top to bottom. A pixel is black
// when its orbit stays bounded, or from row 2 on when its count differs from the pixel
// directly above it; that is what draws the contour arcs. With a pool, the columns are
// counted on its threads (the pixels are still written by the calling thread only).
void PreviewSketch(int H, ComplexPoint p, Color* pixels, std::ptrdiff_t stride,
                   ColumnPool* pool = nullptr);

// The same sketch with PreviewCount for every pixel, one orbit after another. It draws the
// same pixels as PreviewSketch; tests and benchmarks measure that one against it.
void PreviewSketchReference(int H, ComplexPoint p, Color* pixels, std::ptrdiff_t stride,
                            ColumnPool* pool = nullptr);

// The readout written on the Mandelbrot picture: "C=" real, then the sign of the shown
// imaginary part (the negative of the stored one) before "i" and the magnitude, each
// rounded to three decimals.
std::string ReadoutText(ComplexPoint p, const std::string& separator);

}  // namespace kestrane
