#include "core/Palette.h"

#include <cmath>

namespace kestrane {

namespace {

// Last position of the seven-segment ramp (7 * 256 - 2).
constexpr int kRampEnd = 1790;

// Rounds to nearest with exact halves going to the even neighbour (the FPU's default mode).
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

int PaletteStep(int colorCount) { return RoundEven(1791.0 / colorCount); }

Color PaletteColor(int count, int colorCount, int order)
{
    const int step = PaletteStep(colorCount);
    int e = count * step;
    // With 1024 colours the counts 896..1023 land past the ramp (1792..2046). They are
    // reflected back onto its last segment (e -> 2 * 1790 - e), so the colours keep running
    // smoothly from where the ramp ends instead of jumping; in orders that end at black
    // they climb back out of it rather than merging with the black of the interior.
    if (e > kRampEnd)
        e = 2 * kRampEnd - e;

    int r = 0, g = 0, b = 0;
    switch (order) {
    case 0:
        if (e <= 255)       { r = e;          g = 0;          b = 0; }
        else if (e <= 510)  { r = 255;        g = e - 255;    b = 0; }
        else if (e <= 766)  { r = 766 - e;    g = 255;        b = 0; }
        else if (e <= 1022) { r = 0;          g = 255;        b = e - 767; }
        else if (e <= 1278) { r = 0;          g = 1278 - e;   b = 255; }
        else if (e <= 1534) { r = e - 1279;   g = 0;          b = 255; }
        else                { r = 255;        g = 0;          b = 1790 - e; }
        break;
    case 1:
        if (e <= 255)       { r = 0;          g = 255 - e;    b = 255; }
        else if (e <= 510)  { r = e - 255;    g = 0;          b = 255; }
        else if (e <= 766)  { r = 255;        g = 0;          b = 766 - e; }
        else if (e <= 1022) { r = e - 767;    g = 0;          b = 0; }
        else if (e <= 1278) { r = 255;        g = e - 1023;   b = 0; }
        else if (e <= 1534) { r = 1534 - e;   g = 255;        b = 0; }
        else                { r = 0;          g = 255;        b = e - 1535; }
        break;
    case 2:
        if (e <= 255) {
            r = 255;
            g = 0;
            // Above 128 colours blue follows the count, not the position; with 512 colours
            // it runs past 255 and the packing wraps it.
            b = colorCount <= 128 ? e : count * RoundEven(step / 2.0) + 127;
        }
        else if (e <= 510)  { r = 510 - e;    g = 0;          b = 255; }
        else if (e <= 766)  { r = 0;          g = e - 511;    b = 255; }
        else if (e <= 1022) { r = 0;          g = 255;        b = 1022 - e; }
        else if (e <= 1278) { r = e - 1023;   g = 255;        b = 0; }
        else if (e <= 1534) { r = 255;        g = 1534 - e;   b = 0; }
        else                { r = 1790 - e;   g = 0;          b = 0; }
        break;
    default:
        if (e <= 255)       { r = 0;          g = 255;        b = 255 - e; }
        else if (e <= 510)  { r = e - 255;    g = 255;        b = 0; }
        else if (e <= 766)  { r = 255;        g = 766 - e;    b = 0; }
        else if (e <= 1022) { r = 1022 - e;   g = 0;          b = 0; }
        else if (e <= 1278) { r = 255;        g = 0;          b = e - 1023; }
        else if (e <= 1534) { r = 1534 - e;   g = 0;          b = 255; }
        else                { r = 0;          g = e - 1535;   b = 255; }
        break;
    }
    return PackColor(r, g, b);
}

}  // namespace kestrane
