#pragma once

#include <cstdint>

#include "core/Render.h"
#include "core/ViewWindow.h"

namespace kestrane {

// The values the renderers and the window's handlers share. The program holds exactly one.
struct ExplorerState {
    double ManReMin = 0, ManReMax = 0, ManImMin = 0, ManImMax = 0;
    double JulReMin = 0, JulReMax = 0, JulImMin = 0, JulImMax = 0;
    double CRe = 0;
    double CIm = 0;  // as the iteration uses it: the user is shown, and types, its negative
    std::int32_t ColorCount = 32;
    std::uint8_t ManZoomCell = 0;
    std::uint8_t JulZoomCell = 0;
    bool ManZoomMode = false;
    bool JulZoomMode = false;
    bool ApplyZoom = true;
    kestrane::PointGrid PointGrid;

    ViewWindow ManWindow() const { return {ManReMin, ManReMax, ManImMin, ManImMax}; }
    ViewWindow JulWindow() const { return {JulReMin, JulReMax, JulImMin, JulImMax}; }
    void SetManWindow(const ViewWindow& w)
    {
        ManReMin = w.ReMin; ManReMax = w.ReMax; ManImMin = w.ImMin; ManImMax = w.ImMax;
    }
    void SetJulWindow(const ViewWindow& w)
    {
        JulReMin = w.ReMin; JulReMax = w.ReMax; JulImMin = w.ImMin; JulImMax = w.ImMax;
    }
};

}  // namespace kestrane
