/*
 * Copies a place out of the explorer state and back into it, and compares places and windows by
 * the bits of their doubles.
 */
#include "core/Place.h"

#include <cstring>

namespace kestrane {

namespace {

// Comparing with == would call 0.0 and -0.0 equal and a NaN different from itself; comparing the
// bytes does neither.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool SameWindow(const ViewWindow& a, const ViewWindow& b)
{
    return SameBits(a.ReMin, b.ReMin) && SameBits(a.ReMax, b.ReMax) && SameBits(a.ImMin, b.ImMin)
           && SameBits(a.ImMax, b.ImMax);
}

bool SamePlace(const Place& a, const Place& b)
{
    return SameWindow(a.Man, b.Man) && SameWindow(a.Jul, b.Jul) && SameBits(a.CRe, b.CRe)
           && SameBits(a.CIm, b.CIm) && a.ManZoomCell == b.ManZoomCell && a.JulZoomCell == b.JulZoomCell
           && a.ApplyZoom == b.ApplyZoom;
}

Place PlaceOf(const ExplorerState& state)
{
    // The values are matched to Place's members by position, so their order here must follow the
    // declarations there.
    return {state.ManWindow(), state.JulWindow(), state.CRe,        state.CIm,
            state.ManZoomCell, state.JulZoomCell, state.ApplyZoom};
}

void PutPlace(ExplorerState& state, const Place& place)
{
    state.ManZoomMode = false;
    state.JulZoomMode = false;
    state.SetManWindow(place.Man);
    state.SetJulWindow(place.Jul);
    state.CRe = place.CRe;
    state.CIm = place.CIm;
    state.ManZoomCell = place.ManZoomCell;
    state.JulZoomCell = place.JulZoomCell;
}

}  // namespace kestrane
