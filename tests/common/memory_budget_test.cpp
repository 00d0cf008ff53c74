/*
 * Checks how byte holds share a fixed budget: those that fit run together, a larger one waits, and
 * waiting ones are served in the order they asked. The main thread takes some holds itself and
 * starts others through a helper that reports when its hold is granted and keeps it until a
 * promise is set. Each promise must be set before the matching future is waited for, or the test
 * would hang.
 */
#include "common/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

using namespace orvanta;
using namespace std::chrono_literals;

namespace {

// A hold taken on a thread of its own, so the test can see whether it waits.
std::future<void> holdOnThread(MemoryBudget& budget, std::int64_t bytes, std::atomic<bool>& got,
                               std::future<void> release)
{
    // The flag turns true after the Hold constructor returns, so it stays false as long as the
    // hold waits. The hold lives until the lambda ends, which is after the release signal. The
    // future is moved in because it cannot be copied.
    return std::async(std::launch::async, [&budget, bytes, &got, r = std::move(release)]() mutable {
        const MemoryBudget::Hold hold(budget, bytes);
        got = true;
        r.wait();
    });
}

} // namespace

TEST(MemoryBudget, HoldsThatFitRunSideBySideAndALargerOneWaitsForRoom)
{
    MemoryBudget budget(100);
    // The optional lets the test give a hold back early with reset, without a nested scope.
    std::optional<MemoryBudget::Hold> a(std::in_place, budget, 40);
    std::optional<MemoryBudget::Hold> b(std::in_place, budget, 60);
    EXPECT_EQ(budget.inUse(), 100);

    std::promise<void> release;
    std::atomic<bool> got{false};
    auto waiting = holdOnThread(budget, 30, got, release.get_future());
    // A pause that is too short can hide a fault but cannot fail a correct budget, as the flag is
    // then still false.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(got) << "30 more bytes do not fit beside 100";
    a.reset();
    while (!got)
        std::this_thread::sleep_for(1ms);
    // 100 - 40 + 30 = 90; the peak checked below stays at the earlier 100.
    EXPECT_EQ(budget.inUse(), 90);
    release.set_value();
    waiting.get();
    b.reset();
    EXPECT_EQ(budget.inUse(), 0);
    EXPECT_EQ(budget.peakInUse(), 100);
}

TEST(MemoryBudget, AHoldLargerThanTheBudgetRunsAlone)
{
    MemoryBudget budget(100);
    std::optional<MemoryBudget::Hold> small(std::in_place, budget, 1);
    std::promise<void> release;
    std::atomic<bool> got{false};
    auto huge = holdOnThread(budget, 1'000, got, release.get_future());
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(got);
    small.reset();
    while (!got)
        std::this_thread::sleep_for(1ms);
    // The request for 1,000 is counted as 100. Taken at full size it could never fit and would
    // wait forever.
    EXPECT_EQ(budget.inUse(), 100) << "cut down to the whole budget";
    release.set_value();
    huge.get();
    EXPECT_EQ(budget.inUse(), 0);
}

TEST(MemoryBudget, ALaterSmallHoldDoesNotPassALargeOneThatWaits)
{
    MemoryBudget budget(100);
    std::optional<MemoryBudget::Hold> first(std::in_place, budget, 50);
    std::promise<void> releaseLarge, releaseSmall;
    std::atomic<bool> gotLarge{false}, gotSmall{false};
    auto large = holdOnThread(budget, 80, gotLarge, releaseLarge.get_future());
    // Gives the 80 time to get in line before the 10 asks; the test depends on that order.
    std::this_thread::sleep_for(30ms);
    auto small = holdOnThread(budget, 10, gotSmall, releaseSmall.get_future());
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(gotLarge);
    EXPECT_FALSE(gotSmall) << "10 bytes would fit, but the 80 asked first";
    first.reset();
    // With the 50 gone, 80 + 10 = 90 fit together, so both are granted before either is released.
    while (!gotLarge || !gotSmall)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(budget.inUse(), 90);
    releaseLarge.set_value();
    releaseSmall.set_value();
    large.get();
    small.get();
}
