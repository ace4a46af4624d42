#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/ColumnPool.h"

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

}  // namespace
}  // namespace kestrane
