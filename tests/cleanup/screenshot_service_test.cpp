/*
 * Checks how ScreenshotService picks screenshots, adds up their sizes, groups them by age and
 * finds those older than a number of days. The service takes a fixed clock, a locale and a time
 * zone, so the results don't depend on the machine or the day the tests run. Photos are built with
 * a creation time in that same zone, passed to the service, and the outcome is compared as ordered
 * lists of ids.
 */
#include "cleanup/screenshot_service.h"

#include "support/photo_builder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Both the photo dates and the service use this zone. It has daylight saving time, which the
// calendar-day test relies on.
const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), kBerlin);
}

PhotoItem shot(const QString& id, std::optional<QDateTime> created, std::int64_t size = 0)
{
    PhotoItem item = test::photo({.id = id, .size = size, .created = created});
    item.mediaSubtype = PhotoItem::MediaSubtype::screenshot;
    return item;
}

ScreenshotService serviceAt(const QDateTime& now, const char* locale)
{
    // The clock captures its own copy of the time, because the service may call it after the
    // reference passed in has gone.
    return ScreenshotService([now] { return now; }, QLocale(QString::fromLatin1(locale)), kBerlin);
}

// label -> ids, in the order the service returns them
QList<QPair<QString, QStringList>> grouping(const ScreenshotService& service,
                                            const QList<PhotoItem>& photos)
{
    // A list of pairs, not a map, so that a comparison also checks the order of the groups and of
    // the photos within them.
    QList<QPair<QString, QStringList>> out;
    for (const auto& group : service.groupedByAge(photos))
        out.append({group.label, test::idsOf(group.photos)});
    return out;
}

TEST(ScreenshotService, CountsBySubtypeOnlyWhateverTheTypeOrName)
{
    PhotoItem named = test::photo({.id = "named", .name = "Screenshot 1.png", .size = 100});
    // Larger than a signed 32-bit integer can hold, so a total narrowed to 32 bits would miss the
    // 3,000,000,007 expected below.
    PhotoItem video = shot("video", std::nullopt, 3'000'000'000);
    video.mediaType = PhotoItem::MediaType::video;
    const QList<PhotoItem> photos{named, shot("a", std::nullopt, 7), video};
    const ScreenshotService service;

    EXPECT_EQ(test::idsOf(service.screenshots(photos)), (QStringList{"a", "video"}));
    EXPECT_EQ(service.totalSize(photos), 3'000'000'007);
    EXPECT_EQ(service.totalSize({named}), 0);
    EXPECT_TRUE(service.groupedByAge({named}).isEmpty());
}

TEST(ScreenshotService, GroupsByTheLocalesWeekStart)
{
    // Friday 15 March 2024: the week began on Sunday 10th (en_US) or Monday 11th (de_DE).
    const QDateTime now = berlin(2024, 3, 15, 15);
    // Deliberately unsorted: the expected lists run from newest to oldest, with undated photos
    // last under Older.
    const QList<PhotoItem> photos{
        shot("undated", std::nullopt),
        shot("month-start", berlin(2024, 3, 1, 0, 0, 0)),
        shot("sunday", berlin(2024, 3, 10)),
        shot("feb", berlin(2024, 2, 29, 23, 59, 59)),
        shot("today-start", berlin(2024, 3, 15, 0, 0, 0)),
        shot("yesterday-end", berlin(2024, 3, 14, 23, 59, 59)),
        shot("future", berlin(2024, 3, 20)),
        shot("monday", berlin(2024, 3, 11, 0, 0, 0)),
    };

    using Groups = QList<QPair<QString, QStringList>>;
    // A date after the clock's, such as 20 March, counts as Today and comes first.
    EXPECT_EQ(grouping(serviceAt(now, "en_US"), photos),
              (Groups{{"Today", {"future", "today-start"}},
                      {"This Week", {"yesterday-end", "monday", "sunday"}},
                      {"This Month", {"month-start"}},
                      {"Older", {"feb", "undated"}}}));
    // Only "sunday" moves: 10 March is before Monday 11th, so it falls through to This Month.
    EXPECT_EQ(grouping(serviceAt(now, "de_DE"), photos),
              (Groups{{"Today", {"future", "today-start"}},
                      {"This Week", {"yesterday-end", "monday"}},
                      {"This Month", {"sunday", "month-start"}},
                      {"Older", {"feb", "undated"}}}));
}

TEST(ScreenshotService, LeavesOutEmptyGroupsAtWeekAndMonthBoundaries)
{
    using Groups = QList<QPair<QString, QStringList>>;
    // Wednesday 2 October: the week began in September, so the month holds nothing of its own.
    const QList<PhotoItem> early{shot("sep29", berlin(2024, 9, 29)),
                                 shot("sep30", berlin(2024, 9, 30)),
                                 shot("oct1", berlin(2024, 10, 1, 23, 59, 59))};
    // The en_US week began on Sunday 29 September, so all three fit in it; in de_DE it began on
    // Monday 30th, and the 29th, outside both week and month, is Older.
    EXPECT_EQ(grouping(serviceAt(berlin(2024, 10, 2), "en_US"), early),
              (Groups{{"This Week", {"oct1", "sep30", "sep29"}}}));
    EXPECT_EQ(grouping(serviceAt(berlin(2024, 10, 2), "de_DE"), early),
              (Groups{{"This Week", {"oct1", "sep30"}}, {"Older", {"sep29"}}}));

    // Monday 1 July 2024 in de_DE: both week and month start today.
    const QList<PhotoItem> july{shot("now", berlin(2024, 7, 1, 9)),
                                shot("before", berlin(2024, 6, 30, 23, 59, 59))};
    EXPECT_EQ(grouping(serviceAt(berlin(2024, 7, 1, 10), "de_DE"), july),
              (Groups{{"Today", {"now"}}, {"Older", {"before"}}}));

    // The photo is from 12:00 and the clock stands at 10:00, so a time later the same day is still
    // Today.
    EXPECT_EQ(grouping(serviceAt(berlin(2024, 7, 1, 10), "de_DE"), {shot("a", berlin(2024, 7, 1))}),
              (Groups{{"Today", {"a"}}}));
}

TEST(ScreenshotService, OlderThanMovesBackCalendarDaysInLocalTime)
{
    // 10 April 2024 12:00 CEST; thirty days back is 11 March 12:00 CET. A plain subtraction of
    // 30 × 24 hours would land an hour earlier, at 11:00 CET.
    const ScreenshotService service = serviceAt(berlin(2024, 4, 10, 12), "de_DE");
    const QList<PhotoItem> photos{
        shot("exact", berlin(2024, 3, 11, 12, 0, 0), 10),
        shot("second-before", berlin(2024, 3, 11, 11, 59, 59), 20),
        shot("hour-before", berlin(2024, 3, 11, 11, 30), 40),
        shot("undated", std::nullopt, 80),
        shot("recent", berlin(2024, 4, 1)),
        test::photo({.id = "not-a-shot", .created = berlin(2020, 1, 1)}),
    };
    // The limit itself is not older, so "exact" stays out. A cutoff at 11:00 would also miss
    // 11:59:59 and 11:30. Undated screenshots count as older, while the 2020 photo lacks the
    // screenshot subtype.
    EXPECT_EQ(test::idsOf(service.screenshotsOlderThan(30, photos)),
              (QStringList{"second-before", "hour-before", "undated"}));
    // Minus thirty days back from 10 April is 10 May, and every screenshot here lies before that.
    EXPECT_EQ(test::idsOf(service.screenshotsOlderThan(-30, photos)),
              (QStringList{"recent", "exact", "second-before", "hour-before", "undated"}));
}

} // namespace
} // namespace orvanta
