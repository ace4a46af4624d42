#pragma once

#include <cstddef>
#include <vector>

#include "core/Place.h"
#include "core/ZoomTrail.h"

namespace kestrane {

// One place the explorer has shown, with the zoom trails that led each picture there.
struct Visit {
    Place place;
    ZoomTrail man;
    ZoomTrail jul;
};

// The places shown, oldest first, and the one shown now, as a browser keeps pages: a new place
// after going back drops the places ahead.
class History {
public:
    // Enough for an afternoon of zooming; beyond it the oldest places go.
    static constexpr std::size_t kLimit = 1000;

    explicit History(Visit start);

    const Visit& Current() const { return visits_[current_]; }
    // A place reached by an action. The same place as the current one adds nothing (its trails
    // are taken over).
    void Reach(const Visit& visit);

    bool CanGoBack() const { return current_ > 0; }
    bool CanGoForward() const { return current_ + 1 < visits_.size(); }
    // Moves one place back or forward and returns it; at either end, stays.
    const Visit& Back();
    const Visit& Forward();

    std::size_t Size() const { return visits_.size(); }
    std::size_t Index() const { return current_; }

private:
    std::vector<Visit> visits_;
    std::size_t current_ = 0;
};

}  // namespace kestrane
