/*
 * Keeps a list that starts with one visit and an index into it; Reach rewrites the list, while
 * Back and Forward only shift the index.
 */
#include "core/History.h"

#include <utility>

namespace kestrane {

History::History(Visit start) { visits_.push_back(std::move(start)); }

void History::Reach(const Visit& visit)
{
    if (SamePlace(visit.place, Current().place)) {
        visits_[current_] = visit;
        return;
    }
    // With five visits and current_ at 2, visits 3 and 4 go.
    visits_.resize(current_ + 1);
    visits_.push_back(visit);
    if (visits_.size() > kLimit)
        visits_.erase(visits_.begin());
    current_ = visits_.size() - 1;
}

const Visit& History::Back()
{
    if (CanGoBack())
        --current_;
    return Current();
}

const Visit& History::Forward()
{
    if (CanGoForward())
        ++current_;
    return Current();
}

}  // namespace kestrane
