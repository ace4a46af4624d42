#include "ColumnPool.h"

namespace kestrane {

ColumnPool::ColumnPool() = default;
ColumnPool::~ColumnPool() = default;

void ColumnPool::Run(int columns, const std::function<void(int)>& compute,
                     const std::function<void(int)>& done)
{
    for (int x = 0; x < columns; ++x) {
        compute(x);
        done(x);
    }
}

}  // namespace kestrane
