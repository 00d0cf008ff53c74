#include "common/shared_stretches.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace orvanta {
namespace {

TEST(SharedStretches, EveryItemIsWorkedOnOnceInItsStretch)
{
    const struct {
        qsizetype count;
        qsizetype stretch;
        int helpers;
    } cases[] = {{0, 10, 3}, {1, 10, 3}, {10, 10, 3}, {10'001, 100, 3}, {537, 7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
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

} // namespace
} // namespace orvanta
