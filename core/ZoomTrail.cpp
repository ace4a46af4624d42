/*
 * Recognises a zoom by redoing it on the old window and comparing the bits, so that OutFrom can
 * offer the window to return to and Out can drop it.
 */
#include "core/ZoomTrail.h"

#include "core/Place.h"

namespace kestrane {

void ZoomTrail::Follow(const ViewWindow& before, const ViewWindow& after, std::uint8_t cell,
                       const ViewWindow& defaults)
{
    if (SameWindow(before, after))
        return;
    ViewWindow zoomed = before;
    ApplyZoomCell(zoomed, cell, defaults);
    // Cell 0 turns zoomed into the defaults, so without the first test a reset would be recorded
    // as a zoom.
    if (cell != 0 && SameWindow(zoomed, after))
        windows_.push_back(before);
    else
        windows_.clear();
}

std::optional<ViewWindow> ZoomTrail::OutFrom(const ViewWindow& current, const ViewWindow& defaults) const
{
    if (!windows_.empty())
        return windows_.back();
    if (SameWindow(current, defaults))
        return std::nullopt;
    return defaults;
}

void ZoomTrail::Out()
{
    // OutFrom can offer the default window with an empty trail, and then there is nothing to drop.
    if (!windows_.empty())
        windows_.pop_back();
}

}  // namespace kestrane
