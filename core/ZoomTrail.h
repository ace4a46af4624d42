#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/ViewWindow.h"

namespace kestrane {

// The windows one picture had before each nine-cell zoom that brought it where it is, oldest
// first: zooming out goes back along it.
class ZoomTrail {
public:
    // After a handler ran: `before` and `after` are the picture's windows around it, `cell` the
    // picture's zoom cell after it. A window that is `before` zoomed into `cell` is one more
    // zoom; the default window, or any other new window, starts the trail again.
    void Follow(const ViewWindow& before, const ViewWindow& after, std::uint8_t cell,
                const ViewWindow& defaults);

    // The window to zoom out to from `current`: the one before the last zoom, or the default
    // window when the picture came here another way (a pasted place); none at the default.
    std::optional<ViewWindow> OutFrom(const ViewWindow& current, const ViewWindow& defaults) const;
    // The zoom out was made: the last window of the trail is the picture's again.
    void Out();

    bool Empty() const { return windows_.empty(); }
    friend bool operator==(const ZoomTrail&, const ZoomTrail&) = default;

private:
    std::vector<ViewWindow> windows_;
};

}  // namespace kestrane
