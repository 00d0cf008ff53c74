/*
 * Checks how PhotoItemFromFile turns a local file into a PhotoItem. Most tests write real images
 * or videos into a temporary folder, load them by URL and compare the item's fields. The extension
 * settles whether a file is a still, a video or unknown; a movie beside a still or a maker marker
 * inside it can then make it a live photo, and metadata gives size and date where it can be read.
 * Broken content still gives an item, while a missing, remote or non-regular file gives none. Two
 * plain tests call captureDate and positiveInt directly.
 */
#include "sources/photo_item_from_file.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

#include <sys/stat.h>

using namespace orvanta;
using namespace orvanta::test;
using MediaType = PhotoItem::MediaType;
using MediaSubtype = PhotoItem::MediaSubtype;

namespace {

// GoogleTest builds a new fixture for each test, so each has an empty folder of its own that is
// removed with its files at the end. That matters for pairing, where a file left by another test
// could turn a still into a live photo.
class PhotoItemFromFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    std::optional<PhotoItem> load(const QString& name) const
    {
        return PhotoItemFromFile::load(QUrl::fromLocalFile(path(name)));
    }
    // The writing helpers return void because a failed ASSERT_TRUE leaves the function with a bare
    // return, which would not compile in one that returns a value.
    void jpeg(const QString& name, const ExifFields& exif = {}, QSize size = {40, 30})
    {
        ASSERT_TRUE(writeJpeg(path(name), patternImage(size.width(), size.height()), exif))
            << name.toStdString();
    }
    void png(const QString& name) { ASSERT_TRUE(writePng(path(name), patternImage(20, 10))); }
    void movie(const QString& name)
    {
        if (!ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg command is not installed";
        VideoFields f;
        // The quarter turn is there to be ignored: were it applied, the pairing test would read 48
        // x 64 and not the 64 x 48 it expects.
        f.rotationDegrees = 90;
        f.seconds = 1.5;
        ASSERT_TRUE(writeVideo(path(name), f)) << name.toStdString();
    }
    // The expected date when nothing in the file gives one. birthTime() is invalid where the file
    // system keeps no creation time; nullopt then matches an item without a date, so the tests
    // hold on either kind of file system.
    std::optional<QDateTime> fileBirth(const QString& name) const
    {
        const QDateTime birth = QFileInfo(path(name)).birthTime();
        return birth.isValid() ? std::optional(birth.toUTC()) : std::nullopt;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PhotoItemFromFileTest, ImageItemHasItsFileFactsAndFreshWorkingFields)
{
    ExifFields exif;
    exif.dateTimeOriginal = QStringLiteral("2023:07:14 18:30:05");
    jpeg("IMG_0001.JPG", exif, {64, 48});
    const auto item = load("IMG_0001.JPG");
    ASSERT_TRUE(item);
    // The length of a UUID written without braces: 32 hex digits and 4 hyphens. The next check
    // rules out lower-case hex letters.
    EXPECT_EQ(item->id.size(), 36);
    EXPECT_EQ(item->id, item->id.toUpper());
    EXPECT_FALSE(item->assetIdentifier);
    EXPECT_EQ(item->fileURL, QUrl::fromLocalFile(path("IMG_0001.JPG")));
    EXPECT_EQ(item->fileName, "IMG_0001.JPG");
    EXPECT_EQ(item->fileSize, QFileInfo(path("IMG_0001.JPG")).size());
    EXPECT_EQ(item->pixelWidth, 64);
    EXPECT_EQ(item->pixelHeight, 48);
    EXPECT_EQ(item->mediaType, MediaType::image);
    EXPECT_EQ(item->mediaSubtype, MediaSubtype::none);
    EXPECT_EQ(item->creationDate,
              QDateTime(QDate(2023, 7, 14), QTime(18, 30, 5), Qt::UTC)); // tests run in UTC
    EXPECT_EQ(item->creationDateOrigin, PhotoItem::DateOrigin::metadata);
    EXPECT_EQ(item->modificationDate, QFileInfo(path("IMG_0001.JPG")).lastModified().toUTC());
    EXPECT_FALSE(item->isFavorite);
    EXPECT_FALSE(item->isFromLibrary);
    EXPECT_EQ(item->duration, 0);
    EXPECT_FALSE(item->isMarked || item->isLocked || item->isSensitive);
    EXPECT_EQ(item->blurScore + item->exposureScore + item->faceQualityScore + item->compositeScore,
              0);
    EXPECT_FALSE(item->groupID || item->pHash || item->aHash || item->dHash || item->sha256);
    EXPECT_TRUE(item->sidecarFileURLs.isEmpty());
    EXPECT_EQ(item->sourceSide, PhotoItem::SourceSide::none);

    // Each load draws a new id.
    EXPECT_NE(load("IMG_0001.JPG")->id, item->id);
}

// A still reports its size as it is shown, with the EXIF orientation applied, unlike a video,
// which keeps its stored size.
TEST_F(PhotoItemFromFileTest, QuarterTurnOrientationsSwapTheSize)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        ExifFields exif;
        exif.orientation = orientation;
        const QString name = QStringLiteral("o%1.jpg").arg(orientation);
        jpeg(name, exif, {40, 30});
        const auto item = load(name);
        ASSERT_TRUE(item);
        // EXIF values 1 to 4 only mirror or turn by half, which keeps 40 x 30. Values 5 to 8
        // include a quarter turn, so width and height change places and give 30 x 40.
        const bool turned = orientation >= 5;
        EXPECT_EQ(item->pixelWidth, turned ? 30 : 40) << orientation;
        EXPECT_EQ(item->pixelHeight, turned ? 40 : 30) << orientation;
    }
}

TEST_F(PhotoItemFromFileTest, CaptureDateFallsBackToTheFileCreationDate)
{
    // Four texts that are no capture date: an empty one, a date without a time, another order of
    // fields, and 30 February, which has the right shape but names no real day.
    for (const char* text : {"", "2023:07:14", "14.07.2023 18:30", "2023:02:30 10:00:00"}) {
        ExifFields exif;
        exif.dateTimeOriginal = QString::fromLatin1(text);
        jpeg("bad.jpg", exif);
        const auto item = load("bad.jpg");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->creationDate, fileBirth("bad.jpg")) << text;
        // The origin has to agree with the date: fileSystem when a creation time was found,
        // unknown when there is none to fall back on.
        EXPECT_EQ(item->creationDateOrigin, fileBirth("bad.jpg") ? PhotoItem::DateOrigin::fileSystem
                                                                 : PhotoItem::DateOrigin::unknown)
            << text;
    }
}

// The clock text is read as the date parser reads it in the machine's zone, across the hours
// a zone skips or repeats as well.
TEST(PhotoItemCaptureDate, ReadsTheTextAsTheDateParserDoesInTheLocalZone)
{
    // TZ belongs to the whole process, so the value is kept to be put back at the end; other tests
    // here expect clock times to be read as UTC.
    const QByteArray zone = qgetenv("TZ");
    // The C library takes up a changed TZ through tzset(), so that call follows each change of the
    // variable.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // Berlin skips the hour from 02:00 on 28 March 2021 and repeats the hour from 02:00 on 31
    // October 2021, so 02:30 on those days is the hard case and the times around it are the edges.
    // The later texts bend the format: a one-digit month, month 13, all zeros, hour 24, dashes, a
    // leading space and a missing time.
    for (const char* text :
         {"2019:06:01 12:34:56", "2019:06:01 12:00:00", "2019:06:01 12:59:59",
          "2019:12:24 23:59:59", "2021:03:28 01:59:59", "2021:03:28 02:30:00",
          "2021:03:28 03:00:00", "2021:10:31 02:30:00", "2021:10:31 01:15:00",
          "2021:10:31 03:00:00", "2019:7:01 12:34:56", "2019:13:01 12:34:56", "0000:00:00 00:00:00",
          "2019:06:01 24:00:00", "2019-06-01 12:34:56", " 2019:06:01 12:34:56", "2019:06:01"}) {
        // The expected value is computed and not listed, so the test asks for agreement with Qt's
        // parser on good and bad text alike, whatever Qt makes of a skipped or repeated hour.
        const QDateTime parsed = QDateTime::fromString(text, "yyyy:MM:dd HH:mm:ss");
        const std::optional<QDateTime> expected =
            parsed.isValid() ? std::optional(parsed.toUTC()) : std::nullopt;
        // Twice: the second time from what the first one learnt.
        EXPECT_EQ(PhotoItemFromFile::captureDate(text), expected) << text;
        EXPECT_EQ(PhotoItemFromFile::captureDate(text), expected) << text;
    }
    // A fixed point beside the comparison above, which would also pass if the change of zone had
    // no effect. Berlin is two hours ahead of UTC in June, so 12:34:56 becomes 10:34:56.
    EXPECT_EQ(PhotoItemFromFile::captureDate("2019:06:01 12:34:56"),
              QDateTime(QDate(2019, 6, 1), QTime(10, 34, 56), Qt::UTC));
    qputenv("TZ", zone);
    ::tzset();
}

TEST_F(PhotoItemFromFileTest, PairedMovieMakesALivePhotoWhateverTheCaseOfItsExtension)
{
    png("IMG_1.jpg.png"); // unrelated neighbour
    jpeg("IMG_1.jpg");
    movie("IMG_1.mov");
    jpeg("IMG_2.HEIC.jpg"); // a still named with two extensions pairs by the last one only
    ASSERT_TRUE(writeHeic(path("IMG_3.HEIC"), patternImage(32, 24)));
    movie("IMG_3.MOV");
    jpeg("IMG_4.jpeg");
    movie("IMG_4.Mov");
    // A still with no movie beside it, to show that the live photos below owe their type to the
    // pairing.
    jpeg("IMG_5.jpg");

    for (const char* name : {"IMG_1.jpg", "IMG_3.HEIC", "IMG_4.jpeg"}) {
        const auto item = load(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->mediaType, MediaType::livePhoto) << name;
        EXPECT_EQ(item->mediaSubtype, MediaSubtype::livePhoto) << name;
    }
    EXPECT_EQ(load("IMG_5.jpg")->mediaType, MediaType::image);
    EXPECT_EQ(load("IMG_2.HEIC.jpg")->mediaType, MediaType::image);

    // The movie on its own is a video: its length, its stored size (rotation not applied).
    const auto video = load("IMG_1.mov");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->mediaType, MediaType::video);
    EXPECT_EQ(video->mediaSubtype, MediaSubtype::none);
    // Accepts 1.35 to 1.65 seconds, since the length is read back from an encoded file and need
    // not match the requested one exactly.
    EXPECT_NEAR(video->duration, 1.5, 0.15);
    EXPECT_EQ(video->pixelWidth, 64);
    EXPECT_EQ(video->pixelHeight, 48);
}

// A marker inside the still is enough without any movie beside it, but it must hold text: the
// empty one leaves a plain image, and so does ordinary camera EXIF.
TEST_F(PhotoItemFromFileTest, TheMakerMarkerMakesALivePhoto)
{
    ExifFields marked;
    marked.appleContentIdentifier = QStringLiteral("A1B2C3");
    ExifFields emptyMarker;
    emptyMarker.appleContentIdentifier = QString();
    jpeg("marked.jpg", marked);
    jpeg("empty.jpg", emptyMarker);
    jpeg("plain.jpg", cameraExif());
    EXPECT_EQ(load("marked.jpg")->mediaType, MediaType::livePhoto);
    EXPECT_EQ(load("marked.jpg")->mediaSubtype, MediaSubtype::livePhoto);
    EXPECT_EQ(load("empty.jpg")->mediaType, MediaType::image);
    EXPECT_EQ(load("plain.jpg")->mediaType, MediaType::image);
}

// "screenshot" counts in either case and also later in the name, as in old-screenshot.png. The two
// "my_" rows show that "screen shot" and "cleanshot" do not count there in lower case behind a
// prefix.
TEST_F(PhotoItemFromFileTest, ScreenshotNames)
{
    const struct {
        const char* name;
        bool screenshot;
    } cases[] = {
        {"Screenshot 2024-01-01 at 10.00.00.png", true},
        {"CleanShot 2024.png", true},
        {"Screen Shot 2020-05-05 at 09.09.09.png", true},
        {"old-screenshot.png", true},
        {"my_screen shot.png", false},
        {"my_cleanshot.png", false},
        {"holiday.png", false},
    };
    for (const auto& c : cases) {
        png(QString::fromUtf8(c.name));
        const auto item = load(QString::fromUtf8(c.name));
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->mediaType, MediaType::image) << c.name;
        EXPECT_EQ(item->mediaSubtype, c.screenshot ? MediaSubtype::screenshot : MediaSubtype::none)
            << c.name;
    }
}

// The two signs of a live photo differ in what they override. A paired movie sets both type and
// subtype, so the screenshot name is lost; a maker marker sets the type but leaves screenshot as
// the subtype.
TEST_F(PhotoItemFromFileTest, ScreenshotWithAPairedMovieOrAMakerMarker)
{
    jpeg("Screenshot 1.jpg");
    movie("Screenshot 1.mov");
    const auto paired = load("Screenshot 1.jpg");
    EXPECT_EQ(paired->mediaType, MediaType::livePhoto);
    EXPECT_EQ(paired->mediaSubtype, MediaSubtype::livePhoto);

    ExifFields marked;
    marked.appleContentIdentifier = QStringLiteral("X");
    jpeg("Screenshot 2.jpg", marked);
    const auto withMarker = load("Screenshot 2.jpg");
    EXPECT_EQ(withMarker->mediaType, MediaType::livePhoto);
    EXPECT_EQ(withMarker->mediaSubtype, MediaSubtype::screenshot);
}

// A video's container creation time is its capture date, as EXIF is a still's; without one the
// file's own date stands in.
TEST_F(PhotoItemFromFileTest, AVideoIsDatedByItsContainer)
{
    if (!ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg command is not installed";
    VideoFields dated;
    dated.creationTime = QDateTime(QDate(2022, 5, 6), QTime(7, 8, 9), Qt::UTC);
    ASSERT_TRUE(writeVideo(path("dated.mp4"), dated));
    ASSERT_TRUE(writeVideo(path("undated.mov"), {}));
    const auto withTime = load("dated.mp4");
    ASSERT_TRUE(withTime);
    EXPECT_EQ(withTime->creationDate, dated.creationTime);
    EXPECT_EQ(withTime->creationDateOrigin, PhotoItem::DateOrigin::metadata);
    const auto without = load("undated.mov");
    ASSERT_TRUE(without);
    EXPECT_EQ(without->creationDate, fileBirth("undated.mov"));
    // Only metadata is ruled out, because the origin depends on whether the file system gave a
    // creation time.
    EXPECT_NE(without->creationDateOrigin, PhotoItem::DateOrigin::metadata);
}

TEST_F(PhotoItemFromFileTest, FilesOutsideBothSetsAreUnknown)
{
    for (const char* name :
         {"notes.txt", "IMG_0001.raf", "IMG_0002.pef", "IMG_0003.srw", "noextension"}) {
        jpeg(QString::fromLatin1(name)); // real image content: the extension alone decides
        const auto item = load(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->mediaType, MediaType::unknown) << name;
        EXPECT_EQ(item->mediaSubtype, MediaSubtype::none) << name;
        // The JPEG inside measures 40 x 30, so a size of 0 shows that the content of an unknown
        // file is not used. Its size in bytes and its dates still come from the file system.
        EXPECT_EQ(item->pixelWidth, 0) << name;
        EXPECT_EQ(item->pixelHeight, 0) << name;
        EXPECT_GT(item->fileSize, 0) << name;
        EXPECT_EQ(item->creationDate, fileBirth(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(item->modificationDate) << name;
    }
}

// The type rests on the extension, so damaged content costs only what must be read from it: pixel
// size and length end at 0 while the item itself is kept.
TEST_F(PhotoItemFromFileTest, BrokenFilesStillGiveItems)
{
    ASSERT_TRUE(writeBytes(path("empty.jpg"), {}));
    ASSERT_TRUE(writeBytes(path("corrupt.jpg"), corruptJpegBytes()));
    ASSERT_TRUE(writeBytes(path("broken.mov"), QByteArray(2048, '\x42')));
    for (const char* name : {"empty.jpg", "corrupt.jpg"}) {
        const auto item = load(QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->mediaType, MediaType::image) << name;
        EXPECT_EQ(item->pixelWidth, 0) << name;
        EXPECT_EQ(item->pixelHeight, 0) << name;
    }
    EXPECT_EQ(load("empty.jpg")->fileSize, 0);
    const auto video = load("broken.mov");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->mediaType, MediaType::video);
    EXPECT_EQ(video->duration, 0);
    EXPECT_EQ(video->pixelWidth, 0);
}

TEST_F(PhotoItemFromFileTest, CameraRawAndHeicFiles)
{
    DngFields raw;
    // Orientation 8 is a quarter turn, so the 48 x 64 expected below is the turned size. Raw files
    // follow the same rule as JPEGs.
    raw.orientation = 8;
    ASSERT_TRUE(writeDng(path("IMG_0001.DNG"), raw));
    const auto dng = load("IMG_0001.DNG");
    ASSERT_TRUE(dng);
    EXPECT_EQ(dng->mediaType, MediaType::image);
    EXPECT_EQ(dng->pixelWidth, 48);
    EXPECT_EQ(dng->pixelHeight, 64);

    // One file carries size, maker marker and capture date together, to show that EXIF inside a
    // HEIC is used as it is in a JPEG.
    ExifFields exif = cameraExif();
    exif.appleContentIdentifier = QStringLiteral("LIVE");
    ASSERT_TRUE(writeHeic(path("IMG_0002.heic"), patternImage(48, 32), exif));
    const auto heic = load("IMG_0002.heic");
    ASSERT_TRUE(heic);
    EXPECT_EQ(heic->mediaType, MediaType::livePhoto);
    EXPECT_EQ(heic->pixelWidth, 48);
    EXPECT_EQ(heic->pixelHeight, 32);
    EXPECT_EQ(heic->creationDate, QDateTime(QDate(2023, 7, 14), QTime(18, 30, 5), Qt::UTC));
}

TEST_F(PhotoItemFromFileTest, NothingWithoutAFileOrItsAttributes)
{
    EXPECT_FALSE(load("missing.jpg"));
    // A URL that is not a local file gives nothing.
    EXPECT_FALSE(PhotoItemFromFile::load(QUrl(QStringLiteral("https://example.com/a.jpg"))));
    jpeg("a.jpg");
    // The second argument of load replaces the reading of file attributes. Here the file exists
    // but its attributes cannot be had, and that alone is enough to give no item.
    const auto unreadable = [](const QString&) {
        return std::optional<PhotoItemFromFile::FileAttributes>();
    };
    EXPECT_FALSE(PhotoItemFromFile::load(QUrl::fromLocalFile(path("a.jpg")), unreadable));
    // Attributes as read are what the item holds.
    const auto fixed = [](const QString&) {
        return std::optional(PhotoItemFromFile::FileAttributes{123, std::nullopt, std::nullopt});
    };
    // The size is 123 whatever a.jpg really measures. The JPEG has no capture date and the
    // attributes have no dates, so nothing is left to date the item and its origin is unknown.
    const auto item = PhotoItemFromFile::load(QUrl::fromLocalFile(path("a.jpg")), fixed);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileSize, 123);
    EXPECT_FALSE(item->creationDate);
    EXPECT_EQ(item->creationDateOrigin, PhotoItem::DateOrigin::unknown);
    EXPECT_FALSE(item->modificationDate);
}

TEST_F(PhotoItemFromFileTest, RecordsWhichFileItReadAndReadsOnlyRegularFiles)
{
    jpeg("a.jpg");
    const auto item = load("a.jpg");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->fileStamp);
    // The keyword struct is needed because a function of the same name hides the type.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path("a.jpg")).constData(), &status), 0);
    // The stamp holds device, inode, size, and the modification and status change times in
    // nanoseconds. The seconds are widened to 64 bits before the multiplication: 1.7e9 seconds
    // become 1.7e18, which fits below the limit of about 9.2e18 but would overflow 32 bits.
    EXPECT_EQ(*item->fileStamp,
              (PhotoFileStamp{
                  std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
                  std::int64_t(status.st_size),
                  std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                  std::int64_t(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec}));
    EXPECT_EQ(item->fileSize, std::int64_t(status.st_size));

    // Neither a FIFO nor a device becomes a photo of no size.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.jpg")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.jpg")));
    // An ordinary open of a FIFO for reading waits for a writer, and /dev/zero never ends. The
    // kind of file therefore has to be settled before any content is read; if it were not, this
    // test could hang instead of failing.
    EXPECT_FALSE(load("pipe.jpg"));
    EXPECT_FALSE(load("zero.jpg"));
}

// A double is judged before its fraction is cut, so 4032.9 gives 4032 and 0.5 passes as positive
// and gives 0, while a whole 0 is refused. Unsigned values must fit the signed result: 2^62 does,
// 2^64 - 1 does not. Text and booleans are refused although QVariant could convert them to
// numbers.
TEST(PhotoItemPositiveInt, TakesPositiveWholeNumbersThatFit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QVariant value;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {qint64(4032), 4032},
        {int(7), 7},
        {QVariant::fromValue(uint(9)), 9},
        {qint64(0), std::nullopt},
        {qint64(-3), std::nullopt},
        {4032.9, 4032},
        {0.5, 0},
        {-1.0, std::nullopt},
        {inf, std::nullopt},
        {std::nan(""), std::nullopt},
        {1e30, std::nullopt}, // beyond 64 bits
        {QVariant::fromValue(std::numeric_limits<qulonglong>::max()), std::nullopt},
        {QVariant::fromValue(qulonglong(1) << 62), std::int64_t(1) << 62},
        {QStringLiteral("4032"), std::nullopt},
        {true, std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoItemFromFile::positiveInt(c.value), c.expected)
            << c.value.toString().toStdString();
}
