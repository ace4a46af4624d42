#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

// The program's icon: the Mandelbrot set in the program's start-up colours (32 colours,
// colour order 0), computed by the explorer core, inside a rounded square.
namespace icon {

// The sizes of the PNG icons, in pixels each way.
const std::vector<int>& PngSizes();

// The icon as a PNG-ready image of `size` x `size`, transparent outside the rounded square.
QImage RenderPng(int size);

// The icon as SVG: every colour band of the picture as a filled outline.
QByteArray RenderSvg();

}  // namespace icon
