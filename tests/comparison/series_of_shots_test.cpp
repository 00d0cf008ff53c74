/*
 * Checks how photos are grouped into series by the time between neighbouring shots. The first
 * tests call groupSeriesOfShots on photos built in memory, where shot and copied set the date and
 * its origin, and ids reduces the groups to lists of IDs for comparison. The last test writes real
 * files, imports them and goes through runComparison, so that the origin of each date comes from
 * the importer. RecordingProgress collects what is published along the way.
 */
#include "comparison/series_of_shots.h"

#include "comparison/comparison_run.h"
#include "sources/file_importer.h"

#include "support/comparison_run_fixture.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/recording_progress.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

namespace orvanta {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Dated `seconds` after a fixed moment, or undated; the date from where `origin` says.
PhotoItem shot(const QString& id, std::optional<double> seconds,
               PhotoItem::DateOrigin origin = PhotoItem::DateOrigin::metadata)
{
    // The origin is set even when there is no date. Seconds are turned into whole milliseconds, so
    // 60.5 becomes 60500 and half seconds stay exact.
    test::PhotoSpec spec{.id = id, .createdFrom = origin};
    if (seconds)
        spec.created =
            QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(*seconds * 1000), Qt::UTC);
    return test::photo(spec);
}

// Dated by the file system only, as a copied file without a capture date is.
PhotoItem copied(const QString& id, double seconds)
{
    return shot(id, seconds, PhotoItem::DateOrigin::fileSystem);
}

// Keeps the order of the groups and of the photos inside them, so one comparison checks the
// sorting as well as the membership.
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

// The gap is measured from one shot to the next, not from the first to the last. Shots at 0, 50
// and 100 s with a gap of 60 s form one series, although its ends are 100 s apart. A shot left
// alone forms no group.
TEST(SeriesOfShots, SplitsWhereOneStepExceedsTheGap)
{
    struct Case {
        const char* what;
        QList<PhotoItem> photos;
        // In seconds, and inclusive. Unlike in pair scoring, 0 is a working value here: it joins
        // shots of the same moment.
        double timeGap;
        QList<QStringList> expected;
    };
    // A photo whose date does not come from metadata is left out before the steps are measured.
    // With shots at 0 and 100 s and a copied file at 50 s, the step is 100 s, not twice 50 s, and
    // no series results.
    const Case cases[] = {
        {"steps of 50 s chain beyond the gap",
         {shot("c", 100), shot("a", 0), shot("b", 50)},
         60,
         {{"a", "b", "c"}}},
        {"exactly the gap apart", {shot("a", 0), shot("b", 60)}, 60, {{"a", "b"}}},
        {"half a second more", {shot("a", 0), shot("b", 60.5)}, 60, {}},
        {"same moment with a zero gap", {shot("a", 5), shot("b", 5)}, 0, {{"a", "b"}}},
        {"undated photos form no series",
         {shot("d1", 0), shot("u1", std::nullopt), shot("d2", 10), shot("u2", std::nullopt)},
         60,
         {{"d1", "d2"}}},
        {"file-system dates form no series, however close",
         {copied("c1", 0), copied("c2", 1), copied("c3", 2), shot("d1", 500), copied("c4", 501)},
         60,
         {}},
        {"a date of unknown origin forms no series",
         {shot("a", 0, PhotoItem::DateOrigin::unknown), shot("b", 1), shot("c", 2)},
         60,
         {{"b", "c"}}},
        {"a copied photo does not bridge two shots",
         {shot("a", 0), copied("c", 50), shot("b", 100)},
         60,
         {}},
        {"an infinite gap takes every photo with a time of its own",
         {shot("a", 0), shot("u", std::nullopt), copied("c", 5), shot("b", 1e6)},
         kInfinity,
         {{"a", "b"}}},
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
            // No images are compared in this mode, so the score is a fixed 1.0 and says nothing
            // about how alike the photos look.
            EXPECT_EQ(group.similarityScore, 1.0) << c.what;
            EXPECT_EQ(group.comparisonMode, ComparisonMode::seriesOfShots) << c.what;
            // The copies in a group must carry the ID of that group, and not an empty or older
            // one.
            for (const PhotoItem& photo : group.photos)
                EXPECT_EQ(photo.groupID, group.id) << c.what;
        }
    }
}

TEST(SeriesOfShots, PublishesProgressPerPhoto)
{
    // With no photos there is nothing to divide by, and no progress call of any kind is expected.
    test::RecordingProgress none;
    EXPECT_TRUE(groupSeriesOfShots({}, 60, none).isEmpty());
    EXPECT_TRUE(none.calls.isEmpty());

    // A single photo cannot form a series, but it still counts as processed and brings the
    // progress to 1.0.
    test::RecordingProgress one;
    EXPECT_TRUE(groupSeriesOfShots({shot("a", 0)}, 60, one).isEmpty());
    EXPECT_EQ(one.processedValues, std::vector<std::int64_t>{1});
    EXPECT_EQ(one.progressValues, std::vector<double>{1.0});

    // Each photo moves the progress by a quarter. The last check makes sure that no estimate is
    // published in this mode.
    test::RecordingProgress four;
    groupSeriesOfShots({shot("a", 0), shot("b", 1), shot("c", 2), shot("d", 3)}, 60, four);
    EXPECT_EQ(four.processedValues, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(four.progressValues, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    EXPECT_FALSE(four.calls.contains("estimate"));
}

TEST(SeriesOfShots, ARepeatOfAnEarlierFileTakesNoPart)
{
    test::RecordingProgress progress;
    // The flags are parallel to the photo list. The repeat has the same moment as the first photo
    // and would join the series without its flag; it is still counted, so the last processed value
    // is 3.
    const QList<PhotoGroup> groups = groupSeriesOfShots(
        {shot("a", 0), shot("a-again", 0), shot("b", 30)}, 60, progress, {false, true, false});
    EXPECT_EQ(ids(groups), (QList<QStringList>{{"a", "b"}}));
    EXPECT_EQ(progress.processedValues.back(), 3);
}

// A folder copied in one go: photos without a capture date, whose files were all made seconds
// apart. Beside it a real burst, EXIF times a second apart, and a clip whose container says it
// was taken a second after the last shot. Only the burst and its clip are a series.
TEST(SeriesOfShots, ACopiedFolderIsNoSeriesBesideARealBurst)
{
    test::ComparisonRunFixture f;
    const QString root = f.dir.filePath(QStringLiteral("Photos"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Copied")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Burst")));
    // Written without EXIF data, and so quickly that their file times lie well within the gap. If
    // file-system dates counted, these would make a second series.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(test::writeJpeg(root + QStringLiteral("/Copied/scan-%1.jpg").arg(i),
                                    test::patternImage(160, 120, i)));
    // The seconds run from 05 to 08. The pattern has room for one digit only, so 5 + i must stay
    // below 10.
    for (int i = 0; i < 4; ++i) {
        test::ExifFields exif;
        exif.dateTimeOriginal = QStringLiteral("2023:07:14 18:30:0%1").arg(5 + i);
        ASSERT_TRUE(test::writeJpeg(root + QStringLiteral("/Burst/IMG_%1.JPG").arg(i),
                                    test::patternImage(160, 120, 10 + i), exif));
    }
    // Clips need ffmpeg. Without it the test still runs on the photos alone, and the expected
    // counts and names below are adjusted.
    const bool withVideos = test::ffmpegAvailable();
    if (withVideos) {
        // The same fields serve both clips, so the order matters: the copied clip is written
        // before a creation time is set, the one beside the burst after it.
        test::VideoFields clip{.width = 160, .height = 120}; // above the import's minimum
        ASSERT_TRUE(test::writeVideo(root + QStringLiteral("/Copied/clip.mp4"), clip));
        // 18:30:09 on the local clock, handed over as the same moment in UTC. The EXIF times carry
        // no zone, so the clip follows the last shot by one second when those are read as local
        // time.
        clip.creationTime = QDateTime(QDate(2023, 7, 14), QTime(18, 30, 9)).toUTC();
        ASSERT_TRUE(test::writeVideo(root + QStringLiteral("/Burst/IMG_9.MP4"), clip));
    }

    const QList<PhotoItem> photos = FileImporter::importItems({QUrl::fromLocalFile(root)}, {});
    // Six copied photos and four of the burst, plus one clip in each folder when there are videos.
    ASSERT_EQ(photos.size(), withVideos ? 12 : 10);
    for (const PhotoItem& photo : photos) {
        // Decided by the folder, which the test controls, so the origin reported by the importer
        // is checked against something independent of it.
        const bool copied = photo.fileURL->path().contains(QLatin1String("/Copied/"));
        // A file system that keeps no birth times gives a copy no date at all.
        const PhotoItem::DateOrigin expected = !copied ? PhotoItem::DateOrigin::metadata
                                               : photo.creationDate
                                                   ? PhotoItem::DateOrigin::fileSystem
                                                   : PhotoItem::DateOrigin::unknown;
        EXPECT_EQ(photo.creationDateOrigin, expected) << photo.fileName.toStdString();
    }

    ComparisonSettings settings;
    settings.mode = ComparisonMode::seriesOfShots;
    settings.timeGap = 60;
    const QList<PhotoGroup> groups = runComparison(photos, settings, f.run);
    // One group means that the copied files formed none of their own; the names below show that
    // none slipped into the burst either.
    ASSERT_EQ(groups.size(), 1);
    QStringList names;
    for (const PhotoItem& photo : groups.first().photos)
        names << photo.fileName;
    QStringList burst{"IMG_0.JPG", "IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"};
    if (withVideos)
        burst << "IMG_9.MP4";
    EXPECT_EQ(names, burst);
    // Photos that end up in no series count as processed too, so the progress still reaches the
    // whole list.
    EXPECT_EQ(f.progress.processedValues.back(), photos.size());
}

} // namespace
} // namespace orvanta
