#include "core/ColumnPool.h"

#include <algorithm>
#include <exception>
#include <system_error>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace kestrane {

namespace {

#if defined(__linux__)
// For one picture, keeps the pool's threads off the processor the caller is computing on, then
// lets them run anywhere the caller may. The kernel queues a woken thread beside the thread
// that woke it unless it sees an idle processor sharing a cache with that one, and a virtual
// machine often shows no shared cache: a worker then waited behind the caller for up to a
// scheduler tick while the other processor stood idle, a third of a small picture's time.
class KeptOffCaller {
public:
    explicit KeptOffCaller(std::vector<std::thread>& threads)
    {
        if (threads.empty() || sched_getaffinity(0, sizeof allowed_, &allowed_) != 0)
            return;
        cpu_set_t others = allowed_;
        const int here = sched_getcpu();
        if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &others))
            return;
        CPU_CLR(here, &others);
        if (CPU_COUNT(&others) == 0)
            return;  // the caller may use one processor only: nowhere else to go
        threads_ = &threads;
        for (std::thread& t : threads)
            pthread_setaffinity_np(t.native_handle(), sizeof others, &others);
    }
    ~KeptOffCaller()
    {
        if (threads_)
            for (std::thread& t : *threads_)
                pthread_setaffinity_np(t.native_handle(), sizeof allowed_, &allowed_);
    }
    KeptOffCaller(const KeptOffCaller&) = delete;
    KeptOffCaller& operator=(const KeptOffCaller&) = delete;

private:
    std::vector<std::thread>* threads_ = nullptr;
    cpu_set_t allowed_{};
};
#else
class KeptOffCaller {
public:
    explicit KeptOffCaller(std::vector<std::thread>&) {}
};
#endif

}  // namespace

ColumnPool::ColumnPool()
    : ColumnPool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
{
}

ColumnPool::ColumnPool(int threads)
{
    try {
        for (int i = 1; i < threads; ++i)
            workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for still render every column; the caller always computes.
    }
}

ColumnPool::~ColumnPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobReady_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

void ColumnPool::Work()
{
    unsigned long joined = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        jobReady_.wait(lock, [&] { return stopping_ || job_ != joined; });
        if (stopping_)
            return;
        joined = job_;
        // A thread that wakes after its picture has ended finds nothing to do.
        if (compute_ == nullptr)
            continue;
        const std::function<void(int)>& compute = *compute_;
        const int columns = columns_;
        ++busyWorkers_;
        lock.unlock();
        for (int x; (x = nextColumn_.fetch_add(1, std::memory_order_relaxed)) < columns;) {
            compute(x);
            lock.lock();
            finished_.push_back(x);
            lock.unlock();
            columnReady_.notify_one();
        }
        lock.lock();
        if (--busyWorkers_ == 0)
            columnReady_.notify_one();
    }
}

void ColumnPool::Run(int columns, const std::function<void(int)>& compute,
                     const std::function<void(int)>& done)
{
    if (columns <= 0)
        return;
    // Before the picture is published: a worker may take it up without waiting to be woken.
    const KeptOffCaller keptOff(workers_);
    {
        std::lock_guard lock(mutex_);
        compute_ = &compute;
        columns_ = columns;
        nextColumn_.store(0, std::memory_order_relaxed);
        finished_.clear();
        ++job_;
    }
    jobReady_.notify_all();

    // The caller takes columns from the same counter as the workers and, between two of its
    // own, hands every finished column to done. Once the counter is empty it only waits.
    std::exception_ptr failure;
    try {
        std::vector<int> ready;
        int remaining = columns;
        bool counterEmpty = false;
        while (remaining > 0) {
            if (!counterEmpty) {
                const int x = nextColumn_.fetch_add(1, std::memory_order_relaxed);
                if (x < columns) {
                    compute(x);
                    ready.push_back(x);
                } else {
                    counterEmpty = true;
                }
            }
            {
                std::unique_lock lock(mutex_);
                if (counterEmpty && ready.empty())
                    columnReady_.wait(lock, [&] { return !finished_.empty(); });
                ready.insert(ready.end(), finished_.begin(), finished_.end());
                finished_.clear();
            }
            remaining -= static_cast<int>(ready.size());
            for (const int x : ready)
                done(x);
            ready.clear();
        }
    } catch (...) {
        failure = std::current_exception();
        nextColumn_.store(columns, std::memory_order_relaxed);
    }

    // compute lives in the caller's frame: no worker may still hold it when Run returns.
    std::unique_lock lock(mutex_);
    columnReady_.wait(lock, [&] { return busyWorkers_ == 0; });
    compute_ = nullptr;
    finished_.clear();
    lock.unlock();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace kestrane
