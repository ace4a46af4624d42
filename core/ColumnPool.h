#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>


namespace kestrane {

// Runs the columns of one picture on all cores. `compute(x)` may run on any thread and must
// touch only column x's own data; `done(x)` runs on the calling thread once for every column,
// after that column's compute has finished and with its results visible. Run returns when
// every column is done.
//
// The pool's threads live as long as the pool. The calling thread computes columns too, so a
// pool of N threads keeps N - 1 of its own. Columns are handed out one at a time from a shared
// counter: black columns cost far more than others, and whoever is free takes the next one,
// so all cores stay busy to the end of the picture. The order in which columns finish, and
// so the order of the done calls, is not fixed. While a picture runs, the pool's threads keep
// off the processor the caller started it on (where the system lets a program say so), so
// that no worker waits in line behind the caller while another processor is idle; between
// pictures they may run wherever the caller may.
//
// compute must not throw. An exception from done stops the handing out of further columns;
// Run waits for the columns already started and then passes the exception on. Run is not
// re-entrant: done must not call Run on the same pool.
class ColumnPool {
public:
    // Sized from the number of hardware threads.
    ColumnPool();
    // `threads` computing threads in all, the caller's included; at least 1.
    explicit ColumnPool(int threads);
    ~ColumnPool();
    ColumnPool(const ColumnPool&) = delete;
    ColumnPool& operator=(const ColumnPool&) = delete;

    // The number of threads that compute columns, the caller's included.
    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    void Run(int columns, const std::function<void(int)>& compute,
             const std::function<void(int)>& done);

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable jobReady_;     // workers wait here for a picture
    std::condition_variable columnReady_;  // the caller waits here for finished columns

    // The picture being run; guarded by mutex_ except the counter.
    const std::function<void(int)>* compute_ = nullptr;
    int columns_ = 0;
    unsigned long job_ = 0;          // counts pictures, so a worker joins each one once
    int busyWorkers_ = 0;            // workers inside the current picture
    std::vector<int> finished_;      // columns computed by workers, waiting for done
    bool stopping_ = false;
    std::atomic<int> nextColumn_{0};

    std::vector<std::thread> workers_;
};

}  // namespace kestrane
