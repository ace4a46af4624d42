#pragma once

#include <functional>

namespace kestrane {

// Runs the columns of one picture. `compute(x)` may run on any thread and must touch only
// column x's own data; `done(x)` runs on the calling thread once for every column, after
// that column's compute has finished. Run returns when every column is done.
class ColumnPool {
public:
    ColumnPool();
    ~ColumnPool();
    ColumnPool(const ColumnPool&) = delete;
    ColumnPool& operator=(const ColumnPool&) = delete;

    void Run(int columns, const std::function<void(int)>& compute,
             const std::function<void(int)>& done);
};

}  // namespace kestrane
