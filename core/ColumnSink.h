#pragma once

namespace kestrane {

// Whoever shows a render as it goes: it hears of every finished column, on the thread that
// runs the render, once that column's results are visible there. It may end the render early
// by throwing (ColumnPool::Run then waits for the columns already started and passes the
// exception on).
class ColumnSink {
public:
    virtual ~ColumnSink() = default;
    virtual void Finished(int x) = 0;
};

}  // namespace kestrane
