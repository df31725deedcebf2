#include "core/CWorkerPool.h"

#include "../support/ThreadLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs work on a thread of its own and ends the process when it has not returned within a
// minute: a pool whose threads all wait cannot be joined.
template <typename Work> void FinishInAMinute(Work work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([done, work] {
        work();
        done->set_value();
    }).detach();
    if (finished.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        std::fputs("The worker pool's threads wait for each other.\n", stderr);
        std::abort();
    }
}

} // namespace

// Every item runs once, and what the items wrote is there when Run returns.
TEST(WorkerPool, RunsEveryItemOnceBeforeReturning)
{
    for (const unsigned threads : {0u, 1u, 3u}) {
        CWorkerPool pool(threads);
        for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(257)}) {
            std::vector<int> runs(count, 0);
            auto item = [&runs](size_t i) { ++runs[i]; };
            pool.Run(count, item);
            EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), static_cast<long>(count))
                << threads << " threads, " << count << " items";
        }
    }
}

// A pool of three threads runs four items at once with the handing thread; without threads
// every item runs on the handing thread.
TEST(WorkerPool, ItemsRunOnThePoolsThreadsBesideTheHandingThread)
{
    CWorkerPool pool(3);
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool allAtOnce = true;
    std::set<std::thread::id> threads;
    auto item = [&](size_t) {
        std::unique_lock<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++running;
        changed.notify_all();
        allAtOnce = changed.wait_for(lock, std::chrono::seconds(20), [&] { return running == 4; })
                    && allAtOnce;
    };
    pool.Run(4, item);
    EXPECT_TRUE(allAtOnce);
    EXPECT_EQ(threads.size(), 4u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);

    pool.SetThreadCount(0);
    EXPECT_EQ(pool.GetThreadCount(), 0u);
    threads.clear();
    auto record = [&](size_t) { threads.insert(std::this_thread::get_id()); };
    pool.Run(16, record);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// Batches handed in from inside items, by several threads at once, finish on pools of one and
// two threads.
TEST(WorkerPool, NestedBatchesFromSeveralThreadsFinishOnASmallPool)
{
    for (const unsigned threads : {1u, 2u}) {
        CWorkerPool pool(threads);
        std::atomic<int> leaves{0};
        FinishInAMinute([&pool, &leaves] {
            auto outer = [&pool, &leaves](size_t) {
                auto middle = [&pool, &leaves](size_t) {
                    auto leaf = [&leaves](size_t) { ++leaves; };
                    pool.Run(3, leaf);
                };
                pool.Run(4, middle);
            };
            std::vector<std::thread> handing;
            for (int i = 0; i < 3; ++i)
                handing.emplace_back([&pool, &outer] { pool.Run(5, outer); });
            for (std::thread& thread : handing)
                thread.join();
        });
        EXPECT_EQ(leaves.load(), 3 * 5 * 4 * 3) << threads << " threads";
    }
}

// Where the system makes fewer threads than a pool asks for (a process limit), the pool runs
// with those it got, at least the handing thread; so does the shared pool.
TEST(WorkerPoolLimit, APoolRunsWithTheThreadsTheSystemMakes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser, to run as a user of its own under a process limit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const unsigned room : {0u, 2u}) {
        const std::string expected = "pool of 4: " + std::to_string(room) +
                                     " threads, 64 items once; shared pool: 0 threads, 64 "
                                     "items once";
        EXPECT_EXIT(
            {
                if (!LeaveRoomForThreads(room) || !BecomeAUserOfItsOwn())
                    std::_Exit(3);
                auto once = [](CWorkerPool& pool) {
                    std::vector<std::atomic<int>> runs(64);
                    auto item = [&runs](size_t i) { ++runs[i]; };
                    pool.Run(runs.size(), item);
                    return std::count_if(runs.begin(), runs.end(),
                                         [](const std::atomic<int>& run) { return run == 1; });
                };
                CWorkerPool pool(4);
                const long items = once(pool);
                const long shared = once(CWorkerPool::Shared());
                std::fprintf(stderr, "pool of 4: %u threads, %ld items once; shared pool: %u "
                             "threads, %ld items once\n",
                             pool.GetThreadCount(), items, CWorkerPool::Shared().GetThreadCount(),
                             shared);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), expected)
            << room << " more threads";
    }
}
