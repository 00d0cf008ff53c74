/*
 * Checks that memoriesByYear picks the photos taken on today's month and day in earlier years,
 * grouped by year. Both "now" and the photo dates are given in UTC, and the zone argument decides
 * which calendar day each falls on. The results pass through summary, which reduces them to years
 * and photo ids for comparison.
 */
#include "places/memories.h"

#include "support/photo_builder.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

QDateTime utc(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone::utc());
}

// Without a date the photo is undated, and such a photo belongs to no year.
PhotoItem takenAt(const QString& id, std::optional<QDateTime> when)
{
    return test::photo({.id = id, .created = when});
}

QList<std::pair<int, QStringList>> summary(const QList<MemoryYear>& years)
{
    QList<std::pair<int, QStringList>> out;
    for (const MemoryYear& y : years)
        out.append({y.year, test::idsOf(y.photos)});
    return out;
}

TEST(MemoriesTest, EarlierYearsOfTodayNewestFirstInListOrder)
{
    // The oldest photo comes first here but last in the result, so years are sorted. Within 2025,
    // "one-a" (08:00) stays ahead of "one-b" (01:00), so photos keep list order and are not sorted
    // by time.
    const QList<PhotoItem> photos{
        takenAt("five", utc(2021, 6, 14, 9)),  takenAt("one-a", utc(2025, 6, 14, 8)),
        takenAt("two", utc(2024, 6, 14, 23)),  takenAt("one-b", utc(2025, 6, 14, 1)),
        takenAt("today", utc(2026, 6, 14, 7)), takenAt("other-day", utc(2025, 6, 15)),
        takenAt("undated", std::nullopt),      takenAt("other-month", utc(2024, 7, 14)),
    };
    const auto years = memoriesByYear(photos, utc(2026, 6, 14, 10), QTimeZone::utc());
    EXPECT_EQ(summary(years), (QList<std::pair<int, QStringList>>{
                                  {2025, {"one-a", "one-b"}}, {2024, {"two"}}, {2021, {"five"}}}));
    EXPECT_TRUE(memoriesByYear({}, utc(2026, 6, 14), QTimeZone::utc()).isEmpty());
    EXPECT_EQ(yearsAgoText(1), "1 year ago");
    EXPECT_EQ(yearsAgoText(2), "2 years ago");
    EXPECT_EQ(yearsAgoText(5), "5 years ago");
}

TEST(MemoriesTest, TheTwentyNinthOfFebruaryCountsOnlyOnItself)
{
    // The three dates are neighbours, so moving 29 February to either side in a common year would
    // add "leap" to one of the 2027 results.
    const QList<PhotoItem> photos{takenAt("leap", utc(2024, 2, 29)),
                                  takenAt("before", utc(2023, 2, 28)),
                                  takenAt("after", utc(2023, 3, 1))};
    EXPECT_EQ(summary(memoriesByYear(photos, utc(2028, 2, 29), QTimeZone::utc())),
              (QList<std::pair<int, QStringList>>{{2024, {"leap"}}}));
    EXPECT_EQ(summary(memoriesByYear(photos, utc(2027, 2, 28), QTimeZone::utc())),
              (QList<std::pair<int, QStringList>>{{2023, {"before"}}}));
    EXPECT_EQ(summary(memoriesByYear(photos, utc(2027, 3, 1), QTimeZone::utc())),
              (QList<std::pair<int, QStringList>>{{2023, {"after"}}}));
}

TEST(MemoriesTest, DaysFollowTheZone)
{
    // 20:30 UTC on 13 June is 05:30 on 14 June in Tokyo.
    const QList<PhotoItem> photos{takenAt("evening", utc(2024, 6, 13, 20, 30))};
    const QTimeZone tokyo("Asia/Tokyo");
    // Needs the system's time zone data; without it the Tokyo checks would mean nothing.
    ASSERT_TRUE(tokyo.isValid());
    // "Now" is 14 June in both zones.
    const QDateTime now = utc(2026, 6, 14, 3);
    EXPECT_TRUE(memoriesByYear(photos, now, QTimeZone::utc()).isEmpty());
    EXPECT_EQ(summary(memoriesByYear(photos, now, tokyo)),
              (QList<std::pair<int, QStringList>>{{2024, {"evening"}}}));
    // And "now" itself: 20:00 UTC on 13 June is already 14 June in Tokyo.
    const QList<PhotoItem> morning{takenAt("morning", utc(2024, 6, 14, 1))};
    EXPECT_TRUE(memoriesByYear(morning, utc(2026, 6, 13, 20), QTimeZone::utc()).isEmpty());
    EXPECT_EQ(summary(memoriesByYear(morning, utc(2026, 6, 13, 20), tokyo)),
              (QList<std::pair<int, QStringList>>{{2024, {"morning"}}}));
}

} // namespace
} // namespace orvanta
