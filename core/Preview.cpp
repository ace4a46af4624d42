#include "Preview.h"

#include <cmath>

#include "NumberText.h"
#include "ViewWindow.h"

namespace kestrane {

namespace {

constexpr ViewWindow kSketchWindow{-1.6, 1.6, -1.5, 1.5};

Extended RoundToThousandths(double v)
{
    // The product is exact enough in extended precision; the rounded integer is exact.
    return std::nearbyint(static_cast<Extended>(v) * 1000) / 1000;
}

}  // namespace

int PreviewCount(Extended zre, Extended zim, double pre, double pim)
{
    for (int k = 0; k < kPreviewNoEscape - 1; ++k) {
        if (zre * zre + zim * zim >= 100)
            return k + 1;
        const Extended re = (zre * zre - zim * zim) + pre;
        zim = (zre * 2) * zim + pim;
        zre = re;
    }
    return kPreviewNoEscape;
}

void PreviewSketch(int H, ComplexPoint p, Color* pixels, std::ptrdiff_t stride)
{
    if (H <= 0)
        return;
    // Column H and row H lie outside the box; nothing visible depends on them.
    for (int x = 0; x < H; ++x) {
        const Extended zre = MapAxis(kSketchWindow.ReMin, kSketchWindow.ReMax, x, H);
        int above = 0;
        for (int y = 0; y < H; ++y) {
            const int n = PreviewCount(zre, MapAxis(kSketchWindow.ImMin, kSketchWindow.ImMax, y, H),
                                       p.Re, p.Im);
            const bool contour = y >= 2 && n != above;
            pixels[y * stride + x] = (n == kPreviewNoEscape || contour) ? kBlack : kSilver;
            above = n;
        }
    }
}

std::string ReadoutText(ComplexPoint p, const std::string& separator)
{
    const std::string re = FormatGeneral(RoundToThousandths(p.Re), separator);
    const std::string im = FormatGeneral(std::fabs(RoundToThousandths(p.Im)), separator);
    // The sign is taken from the stored value before rounding; zero reads as "-i".
    return "C=" + re + (p.Im >= 0 ? "-i" : "+i") + im;
}

}  // namespace kestrane
