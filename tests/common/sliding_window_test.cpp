/*
 * Checks a runner that keeps a limited number of jobs in flight and hands each result back to the
 * calling thread. The jobs run on pool threads and therefore touch atomics, while the hand-over
 * callbacks use plain variables. The tests cover the limit, the order of the hand-overs, stopping
 * early and running on a given pool. Some of them rely on sleeps to make jobs overlap or finish in
 * a known order.
 */
#include "common/sliding_window.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

TEST(SlidingWindow, NeverRunsMoreThanWidthAndHandsOverEveryResultOnce)
{
    // No pool is given, so width 8 must be reached even on a machine with fewer cores.
    for (std::size_t width : {1u, 3u, 8u}) {
        std::atomic<int> inFlight = 0;
        std::atomic<int> peak = 0;
        std::vector<int> seen;
        const auto caller = std::this_thread::get_id();
        bool onCallerThread = true;

        const bool complete = slidingWindow<int>(
            40, width,
            [&](std::size_t i) {
                const int now = ++inFlight;
                int old = peak.load();
                // Raises the peak to this job's count unless another thread has set it higher. A
                // failed exchange reloads the old value, so the loop ends once that is at least as
                // large.
                while (now > old && !peak.compare_exchange_weak(old, now)) {
                }
                // The first window waits until it is full, so the peak is exact under any load.
                const auto deadline = std::chrono::steady_clock::now() + 5s;
                // Jobs of the first window hold their place until the peak equals the width. The
                // deadline makes a window that never fills fail the check below instead of
                // hanging.
                while (i < width && peak.load() < static_cast<int>(width) &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(100us);
                std::this_thread::sleep_for(200us);
                --inFlight;
                return static_cast<int>(i) * 2;
            },
            [&](std::size_t i, int value) {
                onCallerThread = onCallerThread && std::this_thread::get_id() == caller;
                EXPECT_EQ(value, static_cast<int>(i) * 2);
                // The vector needs no lock because the hand-overs take place on the calling
                // thread.
                seen.push_back(static_cast<int>(i));
            });

        EXPECT_TRUE(complete);
        EXPECT_TRUE(onCallerThread);
        EXPECT_LE(peak.load(), static_cast<int>(width)) << "width " << width;
        EXPECT_EQ(peak.load(), static_cast<int>(width)) << "window not filled, width " << width;
        // Results arrive in completion order, so they are sorted first. Forty entries that then
        // read 0 to 39 prove that none is missing or doubled.
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), 40u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(seen[i], i);
    }
}

TEST(SlidingWindow, HandsResultsOverInCompletionOrder)
{
    // Job 0 is slow, job 1 fast: with two in flight, 1 completes (and is handed over) first,
    // and job 2 starts as soon as job 1 finishes.
    std::vector<std::size_t> order;
    // Jobs 1 and 2 together take about 10 ms in the second slot, far less than the 300 ms of job
    // 0, which leaves room for a loaded machine.
    slidingWindow<std::size_t>(
        3, 2,
        [](std::size_t i) {
            std::this_thread::sleep_for(i == 0 ? 300ms : 5ms);
            return i;
        },
        [&](std::size_t, std::size_t value) { order.push_back(value); });
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], 1u);
    EXPECT_EQ(order[1], 2u);
    EXPECT_EQ(order[2], 0u);
}

TEST(SlidingWindow, StopStartsNothingMoreAndDropsResults)
{
    std::stop_source stop;
    std::atomic<int> started = 0;
    int handed = 0;
    const bool complete = runSlidingWindow(
        100, 4,
        [&](std::size_t) {
            ++started;
            std::this_thread::sleep_for(2ms);
        },
        [&](std::size_t) {
            // The stop comes from inside the third hand-over. Jobs already running may finish, but
            // their results are dropped, so the count stays at 3.
            if (++handed == 3)
                stop.request_stop();
        },
        stop.get_token());
    EXPECT_FALSE(complete);
    EXPECT_EQ(handed, 3);
    // At most the four of the first window plus one started after each of the three hand-overs.
    EXPECT_LE(started.load(), 4 + 3);

    // Already stopped: nothing runs at all.
    started = 0;
    // A stop source cannot be reset, so the same token is still stopped here.
    EXPECT_FALSE(runSlidingWindow(
        10, 2, [&](std::size_t) { ++started; }, [](std::size_t) {}, stop.get_token()));
    EXPECT_EQ(started.load(), 0);
}

TEST(SlidingWindow, RunsOnAGivenPoolAndAcceptsNoJobs)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::atomic<int> sum = 0;
    // The width of 5 is larger than the two pool threads, so some jobs wait in the pool; all ten
    // must still run. The empty token means that no stop can be requested.
    EXPECT_TRUE(runSlidingWindow(
        10, 5, [&](std::size_t i) { sum += static_cast<int>(i); }, [](std::size_t) {}, {}, &pool));
    EXPECT_EQ(sum.load(), 45);
    // With no jobs the run counts as complete and neither callback is called.
    EXPECT_TRUE(runSlidingWindow(
        0, 4, [](std::size_t) { FAIL(); }, [](std::size_t) { FAIL(); }));
}

} // namespace
} // namespace orvanta
