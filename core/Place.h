#pragma once

#include <cstdint>

#include "core/ExplorerState.h"
#include "core/ViewWindow.h"

namespace kestrane {

// Where the explorer is: the values that decide both pictures, apart from their colours and
// their size. Going back, going forward and a pasted place all put one of these back.
struct Place {
    ViewWindow Man = kMandelDefaultWindow;
    ViewWindow Jul = kJuliaDefaultWindow;
    double CRe = 0;
    double CIm = 0;  // as the iteration uses it, like ExplorerState::CIm
    std::uint8_t ManZoomCell = 0;
    std::uint8_t JulZoomCell = 0;
    bool ApplyZoom = true;
};

// The same place to the bit: a negative zero differs from zero, as it may in a render.
bool SamePlace(const Place& a, const Place& b);
bool SameWindow(const ViewWindow& a, const ViewWindow& b);

Place PlaceOf(const ExplorerState& state);

// Puts a place's windows, C and cells into the state and disarms both nine-cell zooms, as
// «Масштаб 1:1» does. ApplyZoom is left alone: whoever renders the place clears it around its
// renders, so that no zoom cell is applied again, and then gives the place its own.
void PutPlace(ExplorerState& state, const Place& place);

}  // namespace kestrane
