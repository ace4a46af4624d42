#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ColumnPool.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace kestrane {
namespace {

struct Picture {
    int threads;
    int columns;
};

// Every column computed once and done once on the calling thread, after its compute; Run
// returns with all of them done. Run several pictures on one pool, as the window does.
TEST(ColumnPool, ComputesAndFinishesEveryColumnOnce)
{
    const Picture pictures[] = {
        {1, 7}, {2, 633}, {2, 1}, {3, 2}, {4, 633}, {4, 3}, {8, 100},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(testing::Message() << p.threads << " threads, " << p.columns << " columns");
        ColumnPool pool(p.threads);
        EXPECT_EQ(pool.Threads(), p.threads);
        for (int round = 0; round < 3; ++round) {
            const std::thread::id caller = std::this_thread::get_id();
            std::vector<std::atomic<int>> computed(p.columns);
            std::vector<int> result(p.columns, -1);
            std::vector<int> doneCalls(p.columns, 0);
            bool doneOffCaller = false;
            bool doneBeforeCompute = false;
            pool.Run(
                p.columns,
                [&](int x) {
                    computed[x].fetch_add(1);
                    result[x] = x * 3 + round;  // plain write, read back in done
                },
                [&](int x) {
                    doneOffCaller |= std::this_thread::get_id() != caller;
                    doneBeforeCompute |= result[x] != x * 3 + round;
                    ++doneCalls[x];
                });
            EXPECT_FALSE(doneOffCaller);
            EXPECT_FALSE(doneBeforeCompute);
            for (int x = 0; x < p.columns; ++x) {
                ASSERT_EQ(computed[x].load(), 1) << "column " << x;
                ASSERT_EQ(doneCalls[x], 1) << "column " << x;
            }
        }
    }
}

TEST(ColumnPool, ZeroColumnsCallsNothing)
{
    for (const int threads : {1, 2, 4}) {
        ColumnPool pool(threads);
        int calls = 0;
        pool.Run(0, [&](int) { ++calls; }, [&](int) { ++calls; });
        pool.Run(-1, [&](int) { ++calls; }, [&](int) { ++calls; });
        EXPECT_EQ(calls, 0);
    }
}

TEST(ColumnPool, SizedFromTheHardware)
{
    ColumnPool pool;
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(pool.Threads(), hardware > 0 ? hardware : 1);
}

// A failing done ends the picture: Run lets the columns under way finish, throws, and leaves
// no compute running behind it; the next picture on the same pool is rendered in full.
TEST(ColumnPool, ExceptionFromDoneEndsThePictureAndThePoolGoesOn)
{
    for (const int threads : {1, 2, 4}) {
        ColumnPool pool(threads);
        std::atomic<bool> returned{false};
        std::atomic<bool> computedAfterReturn{false};
        const std::function<void(int)> compute = [&](int) {
            if (returned.load())
                computedAfterReturn = true;
        };
        EXPECT_THROW(pool.Run(200, compute, [](int) { throw std::runtime_error("stop"); }),
                     std::runtime_error);
        returned = true;

        std::vector<int> doneCalls(50, 0);
        pool.Run(50, [](int) {}, [&](int x) { ++doneCalls[x]; });
        EXPECT_EQ(doneCalls, std::vector<int>(50, 1));
        EXPECT_FALSE(computedAfterReturn.load());
    }
}

#if defined(__linux__)
// While a picture runs, the workers may use every processor the caller may, but one: the one
// the caller computes on. A caller held to a single processor leaves them where they were.
// Between pictures they follow the caller's processors again. Each case sets the calling
// thread's processors and reads the workers' own from inside their columns.
TEST(ColumnPool, WorkersKeepOffTheCallersProcessorDuringAPicture)
{
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original))
            processors.push_back(cpu);
    if (processors.size() < 2)
        GTEST_SKIP() << "this test may use only one processor";

    const auto hold = [](std::vector<int> cpus) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int cpu : cpus)
            CPU_SET(cpu, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    };
    ColumnPool pool(3);
    const struct {
        const char* what;
        std::vector<int> caller;
        int workerProcessors;  // how many processors a worker may use during the picture
    } cases[] = {
        {"every processor", processors, static_cast<int>(processors.size()) - 1},
        {"two processors", {processors[0], processors[1]}, 1},
        {"one processor: the workers stay as the last picture left them", {processors[1]}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(hold(c.caller));
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> workerColumns{0}, wrongMasks{0};
        std::vector<std::atomic<int>> computed(400);
        pool.Run(
            400,
            [&](int x) {
                computed[x].fetch_add(1);
                if (std::this_thread::get_id() == caller) {
                    // The caller leaves the rest to the workers until one of them has read its mask.
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                    while (workerColumns.load() == 0 && std::chrono::steady_clock::now() < until)
                        std::this_thread::yield();
                    return;
                }
                cpu_set_t mine;
                if (sched_getaffinity(0, sizeof mine, &mine) != 0 || CPU_COUNT(&mine) != c.workerProcessors)
                    ++wrongMasks;
                ++workerColumns;
            },
            [](int) {});
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(computed[x].load(), 1) << "column " << x;
        EXPECT_GT(workerColumns.load(), 0);
        EXPECT_EQ(wrongMasks.load(), 0) << "of " << workerColumns.load() << " columns on the workers";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}
#endif

}  // namespace
}  // namespace kestrane
