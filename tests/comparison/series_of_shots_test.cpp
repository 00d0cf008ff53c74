#include "comparison/series_of_shots.h"

#include "support/photo_builder.h"
#include "support/recording_progress.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvanta {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Taken `seconds` after a fixed moment, or undated.
PhotoItem shot(const QString& id, std::optional<double> seconds)
{
    test::PhotoSpec spec{.id = id};
    if (seconds)
        spec.created =
            QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(*seconds * 1000), Qt::UTC);
    return test::photo(spec);
}

QList<QStringList> ids(const QList<PhotoGroup>& groups)
{
    QList<QStringList> result;
    for (const PhotoGroup& group : groups) {
        QStringList members;
        for (const PhotoItem& photo : group.photos)
            members << photo.id;
        result << members;
    }
    return result;
}

TEST(SeriesOfShots, SplitsWhereOneStepExceedsTheGap)
{
    struct Case {
        const char* what;
        QList<PhotoItem> photos;
        double timeGap;
        QList<QStringList> expected;
    };
    const Case cases[] = {
        {"steps of 50 s chain beyond the gap",
         {shot("c", 100), shot("a", 0), shot("b", 50)},
         60,
         {{"a", "b", "c"}}},
        {"exactly the gap apart", {shot("a", 0), shot("b", 60)}, 60, {{"a", "b"}}},
        {"half a second more", {shot("a", 0), shot("b", 60.5)}, 60, {}},
        {"same moment with a zero gap", {shot("a", 5), shot("b", 5)}, 0, {{"a", "b"}}},
        {"undated photos form their own series first",
         {shot("d1", 0), shot("u1", std::nullopt), shot("d2", 10), shot("u2", std::nullopt)},
         60,
         {{"u1", "u2"}, {"d1", "d2"}}},
        {"an infinite gap takes everything",
         {shot("a", 0), shot("u", std::nullopt), shot("b", 1e6)},
         kInfinity,
         {{"u", "a", "b"}}},
        {"a NaN gap takes nothing", {shot("a", 0), shot("b", 0)}, std::nan(""), {}},
        {"a negative gap takes nothing", {shot("a", 0), shot("b", 0)}, -1, {}},
        {"larger first, equal sizes earliest first",
         {shot("x1", 1000), shot("x2", 1001), shot("y1", 0), shot("y2", 1), shot("z1", 5000),
          shot("z2", 5001), shot("z3", 5002)},
         10,
         {{"z1", "z2", "z3"}, {"y1", "y2"}, {"x1", "x2"}}},
    };
    for (const Case& c : cases) {
        test::RecordingProgress progress;
        const QList<PhotoGroup> groups = groupSeriesOfShots(c.photos, c.timeGap, progress);
        EXPECT_EQ(ids(groups), c.expected) << c.what;
        for (const PhotoGroup& group : groups) {
            EXPECT_EQ(group.similarityScore, 1.0) << c.what;
            EXPECT_EQ(group.comparisonMode, ComparisonMode::seriesOfShots) << c.what;
            for (const PhotoItem& photo : group.photos)
                EXPECT_EQ(photo.groupID, group.id) << c.what;
        }
    }
}

TEST(SeriesOfShots, PublishesProgressPerPhoto)
{
    test::RecordingProgress none;
    EXPECT_TRUE(groupSeriesOfShots({}, 60, none).isEmpty());
    EXPECT_TRUE(none.calls.isEmpty());

    test::RecordingProgress one;
    EXPECT_TRUE(groupSeriesOfShots({shot("a", 0)}, 60, one).isEmpty());
    EXPECT_EQ(one.processedValues, std::vector<std::int64_t>{1});
    EXPECT_EQ(one.progressValues, std::vector<double>{1.0});

    test::RecordingProgress four;
    groupSeriesOfShots({shot("a", 0), shot("b", 1), shot("c", 2), shot("d", 3)}, 60, four);
    EXPECT_EQ(four.processedValues, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(four.progressValues, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_FALSE(four.calls.contains("estimate"));
}

TEST(SeriesOfShots, ARepeatOfAnEarlierFileTakesNoPart)
{
    test::RecordingProgress progress;
    const QList<PhotoGroup> groups = groupSeriesOfShots(
        {shot("a", 0), shot("a-again", 0), shot("b", 30)}, 60, progress, {false, true, false});
    EXPECT_EQ(ids(groups), (QList<QStringList>{{"a", "b"}}));
    EXPECT_EQ(progress.processedValues.back(), 3);
}

} // namespace
} // namespace orvanta
