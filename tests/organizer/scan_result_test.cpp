/*
 * Feeds hand-made file analyses to buildScanResult and checks the counts, byte totals, camera list
 * and date range it derives from them. The cases go from an empty folder, through a mix of
 * formats, to duplicate sets and a file that belongs to two buckets. In the mixed case no two
 * files share a size, so a file put into the wrong bucket changes a sum as well as a count.
 */
#include "organizer/scan_result.h"
#include "organizer_records.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::analysisOf;
using test::utc;

TEST(ScanResultTest, EmptyFolder)
{
    const QUrl folder = QUrl::fromLocalFile("/photos");
    const ScanResult r = buildScanResult(folder, {}, {}, {}, {}, {});
    EXPECT_EQ(r.sourceURL, folder);
    EXPECT_EQ(r.totalFileCount, 0);
    EXPECT_EQ(r.totalSize, 0);
    EXPECT_EQ(r.otherSize, 0);
    EXPECT_EQ(r.otherFormatCount, 0);
    EXPECT_TRUE(r.camerasDetected.isEmpty());
    EXPECT_FALSE(r.dateRange.has_value());
    EXPECT_TRUE(r.filesWithNoDate.isEmpty());
}

TEST(ScanResultTest, CountsSizesAndCoverage)
{
    FileAnalysis jpeg = analysisOf("/p/IMG_1.JPG", 100);
    jpeg.exifDateTimeOriginal = utc(2023, 1, 2);
    jpeg.cameraMake = "Canon";
    jpeg.cameraModel = "Canon EOS R5";
    jpeg.gpsLatitude = 1;
    jpeg.gpsLongitude = 2;
    FileAnalysis jpeg2 = analysisOf("/p/IMG_2.jpeg", 50);
    jpeg2.exifCreateDate = utc(2023, 1, 1);
    jpeg2.cameraMake = "Canon";
    jpeg2.cameraModel = "Canon EOS R5";
    jpeg2.gpsLatitude = 1; // no longitude: not counted
    FileAnalysis shot = analysisOf("/p/Screenshot 1.png", 7);
    shot.isScreenshot = true;
    shot.exifModifyDate = utc(2023, 3, 1); // a date, but not an EXIF capture date
    FileAnalysis tiff = analysisOf("/p/scan.tif", 11);
    FileAnalysis raw = analysisOf("/p/A.DNG", 1000);
    raw.isRAW = true;
    raw.fileSystemModificationDate = utc(2022, 12, 31);
    FileAnalysis heic = analysisOf("/p/B.heif", 30);
    FileAnalysis video = analysisOf("/p/clip.mov", 5000);
    video.isVideo = true;
    FileAnalysis png = analysisOf("/p/art.png", 3);

    const QList<FileAnalysis> files{jpeg, jpeg2, shot, tiff, raw, heic, video, png};
    const ScanResult r = buildScanResult(QUrl::fromLocalFile("/p"), files, {}, {}, {}, {});
    EXPECT_EQ(r.totalFileCount, 8);
    // 100 + 50 + 7 + 11 + 1000 + 30 + 5000 + 3. The sizes per format below split this same sum,
    // which leaves 11 for the TIFF.
    EXPECT_EQ(r.totalSize, 6201);
    EXPECT_EQ(r.photoCount, 7);
    EXPECT_EQ(r.videoCount, 1);
    EXPECT_EQ(r.jpegCount, 2);
    EXPECT_EQ(r.jpegSize, 150);
    EXPECT_EQ(r.pngCount, 1); // the screenshot is not a PNG here
    EXPECT_EQ(r.pngSize, 3);
    EXPECT_EQ(r.rawCount, 1);
    EXPECT_EQ(r.rawSize, 1000);
    EXPECT_EQ(r.heicCount, 1);
    EXPECT_EQ(r.heicSize, 30);
    EXPECT_EQ(r.screenshotCount, 1);
    EXPECT_EQ(r.screenshotSize, 7);
    EXPECT_EQ(r.videoSize, 5000);
    EXPECT_EQ(r.otherFormatCount, 1); // the TIFF
    EXPECT_EQ(r.otherSize, 11);
    // The two JPEGs count, one through its original date and the other through its create date.
    // The screenshot's modify date and the RAW file's file-system date do not, so both are among
    // the other six.
    EXPECT_EQ(r.withExifDate, 2);
    EXPECT_EQ(r.withoutExifDate, 6);
    EXPECT_EQ(r.withGPS, 1);
    // Both JPEGs name the same camera, so it is listed once.
    EXPECT_EQ(r.camerasDetected, QStringList{"Canon-R5"});
    ASSERT_TRUE(r.dateRange.has_value());
    // The range accepts dates that withExifDate ignores: it starts at the RAW file's file-system
    // date and ends at the screenshot's modify date.
    EXPECT_EQ(r.dateRange->lowerBound, utc(2022, 12, 31));
    EXPECT_EQ(r.dateRange->upperBound, utc(2023, 3, 1));
    // TIFF, HEIC, video and PNG, in the order they were passed in.
    ASSERT_EQ(r.filesWithNoDate.size(), 4);
    EXPECT_EQ(r.filesWithNoDate[0].filename, "scan.tif");
    EXPECT_EQ(r.filesWithNoDate[3].filename, "art.png");
}

TEST(ScanResultTest, DuplicatesCamerasAndAScreenshotVideo)
{
    QList<FileAnalysis> set;
    for (int i = 0; i < 3; ++i)
        set << analysisOf(QString("/p/copy%1.jpg").arg(i), 1'000'000);
    FileAnalysis lonely = analysisOf("/p/one.jpg", 5);
    FileAnalysis screenVideo = analysisOf("/p/Screen Recording.mov", 40);
    screenVideo.isVideo = true;
    screenVideo.isScreenshot = true;
    screenVideo.exifDateTimeOriginal = utc(2020, 6, 1, 12);
    FileAnalysis zulu = analysisOf("/p/z.jpg");
    zulu.cameraMake = "Zeiss";
    FileAnalysis apple = analysisOf("/p/a.jpg");
    apple.cameraMake = "Apple";
    apple.cameraModel = "iPhone 12";

    const QList<FileAnalysis> files = set + QList{lonely, screenVideo, zulu, apple};
    const ScanResult r =
        buildScanResult(QUrl::fromLocalFile("/p"), files, {set, {lonely}}, {}, {}, {});
    // One file per set is not counted as a duplicate: 3 - 1 for the copies and 1 - 1 for the set
    // of one, which still stays in duplicateSets.
    EXPECT_EQ(r.duplicateCount, 2);
    EXPECT_EQ(r.duplicateSize, 2'000'000);
    EXPECT_EQ(r.duplicateSets.size(), 2);
    // Counted as a video and as a screenshot; the other size would go negative and stops at 0.
    EXPECT_EQ(r.videoCount, 1);
    EXPECT_EQ(r.screenshotCount, 1);
    EXPECT_EQ(r.videoSize, 40);
    EXPECT_EQ(r.screenshotSize, 40);
    // Taking each bucket from the total subtracts the recording's 40 bytes twice, hence -40 before
    // the floor.
    EXPECT_EQ(r.otherSize, 0);
    // A make without a model is listed as it is, while "Apple" is left out before an iPhone model.
    EXPECT_EQ(r.camerasDetected, (QStringList{"Zeiss", "iPhone-12"}));
    ASSERT_TRUE(r.dateRange.has_value());
    EXPECT_EQ(r.dateRange->lowerBound, r.dateRange->upperBound);
}

} // namespace
} // namespace orvanta
