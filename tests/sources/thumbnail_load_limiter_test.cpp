/*
 * Tests a limiter that lets three loaders work at once and queues the rest in order of arrival. A
 * loader either blocks in acquirePermit or leaves a callback, and in both forms learns whether it
 * was granted a permit or stopped while waiting. Only a granted loader may release, and a release
 * passes the permit directly to the first waiter if there is one. The tests watch the counts of
 * free permits and waiters, as well as the log line written for a discarded waiter.
 */
#include "sources/thumbnail_load_limiter.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// Waits (generously) for a condition that another thread makes true.
template <class F>
bool eventually(F condition)
{
    // A deadline on the steady clock makes a condition that never comes true fail the test instead
    // of hanging it, and is unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Collects the lines of the "ThumbnailLoading" category.
class LogCapture {
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules("ThumbnailLoading.debug=true");
        // The lines are shared by all instances, so leftovers of an earlier capture are dropped
        // before the handler goes in. Only one capture should exist at a time.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts the earlier message handler back; the filter rule stays as set.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList lines()
    {
        // Returns a copy made under the lock, as other threads may be logging at the same moment.
        std::lock_guard lock(s_mutex);
        return s_lines;
    }

private:
    // Qt takes a plain function pointer here, so the handler and the data it writes must be
    // static. Messages of other categories are swallowed while a capture is active.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtDebugMsg && QByteArray(context.category) == "ThumbnailLoading") {
            std::lock_guard lock(s_mutex);
            s_lines.append(text);
        }
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

TEST(ThumbnailLoadLimiter, TheFourthLoaderWaitsUntilAPermitIsHandedOn)
{
    ThumbnailLoadLimiter limiter;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limiter.acquirePermit());
    EXPECT_EQ(limiter.availablePermits(), 0);

    // -1 means that the call has not returned yet, which keeps waiting distinct from a refusal.
    std::atomic<int> fourth{-1};
    std::thread loader([&] { fourth = limiter.acquirePermit() ? 1 : 0; });
    // Only once the loader is in the queue does the check that it is still blocked mean anything.
    ASSERT_TRUE(eventually([&] { return limiter.waiterCount() == 1; }));
    EXPECT_EQ(fourth, -1);

    limiter.releasePermit();
    loader.join();
    EXPECT_EQ(fourth, 1);
    EXPECT_EQ(limiter.availablePermits(), 0) << "the permit passed straight to the waiter";
    EXPECT_EQ(limiter.waiterCount(), 0);
}

TEST(ThumbnailLoadLimiter, WaitersAreServedInArrivalOrder)
{
    ThumbnailLoadLimiter limiter;
    for (int i = 0; i < 3; ++i)
        limiter.acquirePermit();
    std::vector<std::pair<char, bool>> served;
    // The form with a callback does not block. With no permit free it queues the callback, and
    // here the stop token is empty, so the waiter cannot be stopped.
    limiter.acquirePermit({}, [&](bool granted) { served.push_back({'a', granted}); });
    limiter.acquirePermit({}, [&](bool granted) { served.push_back({'b', granted}); });
    EXPECT_TRUE(served.empty());

    // The waiter's callback runs inside this call, so the result can be checked right after it.
    limiter.releasePermit();
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0], std::make_pair('a', true));
    limiter.releasePermit();
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(served[1], std::make_pair('b', true));

    // The two releases above only moved permits on, so three are still held. Five more releases
    // free those three, and the last two change nothing.
    for (int i = 0; i < 5; ++i) // three holders and two surplus releases
        limiter.releasePermit();
    EXPECT_EQ(limiter.availablePermits(), 3) << "never counted above the limit";
}

TEST(ThumbnailLoadLimiter, AStoppedWaiterLeavesTheQueueWithoutAPermit)
{
    LogCapture log;
    ThumbnailLoadLimiter limiter;
    for (int i = 0; i < 3; ++i)
        limiter.acquirePermit();

    std::stop_source first, second;
    std::vector<int> outcomes(2, -1);
    limiter.acquirePermit(first.get_token(), [&](bool granted) { outcomes[0] = granted; });
    limiter.acquirePermit(second.get_token(), [&](bool granted) { outcomes[1] = granted; });
    ASSERT_EQ(limiter.waiterCount(), 2);

    // Stop callbacks run on the thread that requests the stop, so the outcome is already set when
    // this returns.
    first.request_stop();
    EXPECT_EQ(outcomes[0], 0);
    EXPECT_EQ(limiter.waiterCount(), 1);
    // The depth is counted after the removal: two were waiting and one is left.
    EXPECT_EQ(log.lines(), QStringList{"Discarded an off-screen thumbnail request; queue depth 1"});

    limiter.releasePermit(); // served, then stopped: keeps its permit and writes nothing
    EXPECT_EQ(outcomes[1], 1);
    second.request_stop();
    // A random identifier matches no waiter, so the call has no effect.
    limiter.cancelWaiter(QUuid::createUuid());
    EXPECT_EQ(outcomes[1], 1);
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(limiter.availablePermits(), 0);
}

TEST(ThumbnailLoadLimiter, ABlockedLoaderReturnsFalseWhenStopped)
{
    ThumbnailLoadLimiter limiter;
    for (int i = 0; i < 3; ++i)
        limiter.acquirePermit();
    std::atomic<int> outcome{-1};
    // std::jthread hands its own stop token to the function, so stopping the thread is what ends
    // the wait inside acquirePermit.
    std::jthread loader([&](std::stop_token stop) { outcome = limiter.acquirePermit(stop); });
    ASSERT_TRUE(eventually([&] { return limiter.waiterCount() == 1; }));
    loader.request_stop();
    loader.join();
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(limiter.waiterCount(), 0);
    // The stopped loader neither took nor returned a permit; the three taken above are still held.
    EXPECT_EQ(limiter.availablePermits(), 0);
}

TEST(ThumbnailLoadLimiter, ALoaderStoppedBeforeAskingChangesNothing)
{
    LogCapture log;
    ThumbnailLoadLimiter limiter;
    std::stop_source stopped;
    stopped.request_stop();
    // Refused although three permits are free, so a stop outranks availability.
    EXPECT_FALSE(limiter.acquirePermit(stopped.get_token()));
    EXPECT_EQ(limiter.availablePermits(), 3);

    for (int i = 0; i < 3; ++i)
        limiter.acquirePermit();
    // With no permit free, a stopped loader is turned away without joining the queue, so no
    // discard is logged either.
    EXPECT_FALSE(limiter.acquirePermit(stopped.get_token()));
    EXPECT_EQ(limiter.waiterCount(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(ThumbnailLoadLimiter, NeverMoreThanThreeHoldersUnderContention)
{
    // Stopped waiters would otherwise flood the output with log lines.
    QLoggingCategory::setFilterRules("ThumbnailLoading.debug=false");
    ThumbnailLoadLimiter limiter;
    std::atomic<int> holders{0}, most{0}, granted{0}, refused{0};
    std::vector<std::jthread> loaders;
    for (int t = 0; t < 12; ++t) {
        loaders.emplace_back([&, t] {
            // Seeded by thread number, so the choice of rounds to cancel repeats from run to run
            // while the timing still varies.
            std::mt19937 random(t);
            for (int round = 0; round < 200; ++round) {
                std::stop_source source;
                // Declared after the stop source, so it is joined before the source is destroyed,
                // also when the round ends early.
                std::jthread canceller;
                if (random() % 3 == 0)
                    canceller = std::jthread([&source] { source.request_stop(); });
                // A refused loader holds no permit and must not release one.
                if (!limiter.acquirePermit(source.get_token())) {
                    ++refused;
                    continue;
                }
                ++granted;
                const int now = ++holders;
                int seen = most;
                // Raises the recorded maximum without a lock. A failed exchange loads the current
                // value into seen, so the loop ends once another thread has recorded at least as
                // many.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                // Must come before the release. Otherwise the next loader could count itself in
                // while this one is still counted, and the maximum could read 4.
                --holders;
                limiter.releasePermit();
            }
        });
    }
    // Destroying the threads joins them, so the totals are final when they are read.
    loaders.clear();
    EXPECT_LE(most, 3);
    EXPECT_EQ(granted + refused, 12 * 200);
    EXPECT_EQ(limiter.availablePermits(), 3);
    EXPECT_EQ(limiter.waiterCount(), 0);
}

} // namespace
} // namespace orvanta
