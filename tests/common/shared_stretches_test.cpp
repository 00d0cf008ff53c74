/*
 * Checks the splitting of a range into stretches that helper threads share, and a list detach
 * built for large lists. The first test counts visits per item, so both a skipped and a repeated
 * item show up. The second compares storage addresses to tell a real copy from shared data.
 */
#include "common/shared_stretches.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <vector>

namespace orvanta {
namespace {

TEST(SharedStretches, EveryItemIsWorkedOnOnceInItsStretch)
{
    // 10,001 items by 100 make 101 stretches, the last with one item; 537 by 7 make 77, the last
    // with 5. With zero helpers the work must still be done.
    const struct {
        qsizetype count;
        qsizetype stretch;
        int helpers;
    } cases[] = {{0, 10, 3}, {1, 10, 3}, {10, 10, 3}, {10'001, 100, 3}, {537, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The callback may run on several threads at once, so the counters are atomic. The vector
        // gets its size up front because atomics cannot be moved when it grows.
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.count));
        std::atomic<qsizetype> stretches = 0;
        forEachStretch(c.count, c.stretch, c.helpers,
                       [&](qsizetype index, qsizetype begin, qsizetype end) {
                           ++stretches;
                           EXPECT_EQ(begin, index * c.stretch);
                           EXPECT_LE(end - begin, c.stretch);
                           for (qsizetype i = begin; i < end; ++i)
                               ++seen[static_cast<std::size_t>(i)];
                       });
        EXPECT_EQ(stretches, stretchCount(c.count, c.stretch));
        for (const auto& times : seen)
            EXPECT_EQ(times, 1);
    }
}

TEST(SharedStretches, ASharedListGetsStorageOfItsOwnWithTheSameItems)
{
    QList<QString> shared;
    for (int i = 0; i < 10'000; ++i)
        shared.append(QString::number(i));
    // A QList copy shares its storage until one side is changed, which is the state the call must
    // end.
    QList<QString> list = shared;
    detachInStretches(list, 1000, 3);
    EXPECT_TRUE(list.isDetached());
    EXPECT_NE(list.constData(), shared.constData());
    EXPECT_EQ(list, shared);
    list[5] = QStringLiteral("changed");
    EXPECT_EQ(shared[5], QStringLiteral("5")) << "the other holder keeps its items";

    // constData does not detach, so reading the address leaves the storage as it is.
    const QString* own = list.constData();
    detachInStretches(list, 1000, 3);
    EXPECT_EQ(list.constData(), own) << "a list of its own is left as it is";
}

} // namespace
} // namespace orvanta
