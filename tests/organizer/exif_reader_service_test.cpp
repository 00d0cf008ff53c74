/*
 * Checks how capture data is taken from images and videos and turned into the texts, dates and
 * numbers of one result type. The first tests feed the static conversion functions with values and
 * property maps made in memory, which reaches odd input that is hard to put into a file. The file
 * tests then write real images and videos to a temporary folder and read them through the service.
 * Input that is missing or cannot be read is expected to give an empty result, equal to Data{}.
 */
#include "organizer/exif_reader_service.h"
#include "organizer_records.h"
#include "platform/image_io.h"
#include "platform/video_io.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace orvanta {
namespace {

using Data = ExifReaderService::FileExifData;
using test::local;

// An empty map is left out altogether instead of being stored as an empty dictionary, so a test
// can describe an image that lacks the block. The entries of top stand beside the blocks, not
// inside one.
ImageProperties props(QVariantMap exif, QVariantMap tiff = {}, QVariantMap gps = {},
                      QVariantMap top = {})
{
    ImageProperties p;
    p.values = top;
    if (!exif.isEmpty())
        p.values.insert(ImagePropertyKey::exifDictionary, exif);
    if (!tiff.isEmpty())
        p.values.insert(ImagePropertyKey::tiffDictionary, tiff);
    if (!gps.isEmpty())
        p.values.insert(ImagePropertyKey::gpsDictionary, gps);
    return p;
}

TEST(ExifReaderTest, NumberTexts)
{
    // Exposures below one second become a rounded reciprocal, 1 / 0.004 = 250 giving 1-250, with a
    // hyphen because a slash cannot stand in a file name. For 1e-20 the reciprocal would be 1e20,
    // and the text stays in seconds. The f-number keeps one significant digit, so 5.6 gives f6 and
    // 11 gives f1e+01. The focal length is cut to whole millimetres: 2.8 gives 2mm. Zero, negative
    // and non-finite values give no text.
    const struct {
        double value;
        std::optional<QString> exposure, fNumber, focal;
    } cases[] = {
        {1, "1.0s", "f1", "1mm"},
        {2.5, "2.5s", "f2", "2mm"}, // a tie goes to the even digit, as printf rounds
        {30, "30.0s", "f3e+01", "30mm"},
        {0.5, "1-2", "f0.5", "0mm"},
        {1.0 / 3, "1-3", "f0.3", "0mm"},
        {0.004, "1-250", "f0.004", "0mm"},
        {1.0 / 8000, "1-8000", "f0.0001", "0mm"},
        {2.8, "2.8s", "f3", "2mm"},
        {1.8, "1.8s", "f2", "1mm"},
        {5.6, "5.6s", "f6", "5mm"},
        {11, "11.0s", "f1e+01", "11mm"},
        {16, "16.0s", "f2e+01", "16mm"},
        {4.25, "4.2s", "f4", "4mm"},
        {1e-20, "1e-20s", "f1e-20", "0mm"},
        {0, std::nullopt, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt, std::nullopt, std::nullopt},
    };
    // The texts go into file names: never the user's decimal comma.
    for (const char* locale : {"C", "de_DE"}) {
        test::ScopedLocale scope(locale);
        for (const auto& c : cases) {
            EXPECT_EQ(ExifReaderService::exposureText(c.value), c.exposure) << c.value;
            EXPECT_EQ(ExifReaderService::fNumberText(c.value), c.fNumber) << c.value;
            EXPECT_EQ(ExifReaderService::focalLengthText(c.value), c.focal) << c.value;
        }
    }
}

TEST(ExifReaderTest, Iso6709)
{
    using P = std::pair<std::optional<double>, std::optional<double>>;
    // Latitude and longitude are told apart by their signs, so 14.5 without a sign gives neither;
    // a height after them is ignored, as is text before them. Each is checked against its own
    // range: +91 loses the latitude but keeps longitude 10, and -181 loses the longitude but keeps
    // latitude 45.
    const struct {
        const char* text;
        P expected;
    } cases[] = {
        {"+37.3349-122.0090+010.000/", {37.3349, -122.009}},
        {"+48.8583+002.2945/", {48.8583, 2.2945}},
        {"-33.8688+151.2093/", {-33.8688, 151.2093}},
        {"+37+010/", {37, 10}},
        {"+91.0000+010.0000/", {std::nullopt, 10}},
        {"+45.0-181.0/", {45.0, std::nullopt}},
        {"14.5", {}},
        {"", {}},
        {"location: +12.5+045.25", {12.5, 45.25}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExifReaderService::parseISO6709(c.text), c.expected) << c.text;
}

// Fractions are cut before the result is given, so 4032.9 becomes 4032. Text is refused even
// though a QVariant could convert it, and 1e30 is refused because it does not fit an integer.
TEST(ExifReaderTest, PositiveInt)
{
    EXPECT_EQ(ExifReaderService::positiveInt(qint64(4032)), 4032);
    EXPECT_EQ(ExifReaderService::positiveInt(4032.9), 4032);
    EXPECT_EQ(ExifReaderService::positiveInt(qint64(0)), std::nullopt);
    EXPECT_EQ(ExifReaderService::positiveInt(qint64(-5)), std::nullopt);
    EXPECT_EQ(ExifReaderService::positiveInt(-3.5), std::nullopt);
    EXPECT_EQ(ExifReaderService::positiveInt(QString("4032")), std::nullopt);
    EXPECT_EQ(ExifReaderService::positiveInt(1e30), std::nullopt);
    EXPECT_EQ(ExifReaderService::positiveInt(QVariant()), std::nullopt);
}

TEST(ExifReaderTest, ImageProperties)
{
    test::inEachZone([](const char* zone) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(ExifReaderService::imageMetadata(std::nullopt), Data{});

        // The values are chosen so that each conversion shows: a list of speeds gives its first
        // entry, the references S and W turn the coordinates negative, and the height of 3024.7 is
        // cut to 3024.
        Data d = ExifReaderService::imageMetadata(props(
            {{"DateTimeOriginal", "2023:01:15 10:30:45"},
             {"DateTimeDigitized", "2023:01:15 10:30:46"},
             {"FNumber", 2.8},
             {"ISOSpeedRatings", QVariantList{qint64(100), qint64(200)}},
             {"ExposureTime", 0.004},
             {"FocalLength", 26.0},
             {"LensModel", " lens "}},
            {{"Make", "Canon"}, {"Model", "Canon EOS R5"}, {"DateTime", "2023:02:01 00:00:00"}},
            {{"Latitude", 33.9}, {"LatitudeRef", "S"}, {"Longitude", 151.2}, {"LongitudeRef", "W"}},
            {{ImagePropertyKey::pixelWidth, qint64(4032)},
             {ImagePropertyKey::pixelHeight, 3024.7}}));
        // EXIF dates here carry no zone and are read as local time, which is why the test runs in
        // several zones.
        EXPECT_EQ(d.dateTimeOriginal, local(2023, 1, 15, 10, 30, 45));
        EXPECT_EQ(d.createDate, local(2023, 1, 15, 10, 30, 46));
        EXPECT_EQ(d.modifyDate, std::nullopt); // the TIFF date is read only without an original
        EXPECT_EQ(d.fNumber, "f3");
        EXPECT_EQ(d.isoSpeed, "100");
        EXPECT_EQ(d.exposureTime, "1-250");
        EXPECT_EQ(d.focalLength, "26mm");
        EXPECT_EQ(d.lensModel, " lens "); // as stored
        EXPECT_EQ(d.cameraMake, "Canon");
        EXPECT_EQ(d.cameraModel, "Canon EOS R5");
        EXPECT_EQ(d.gpsLatitude, -33.9);
        EXPECT_EQ(d.gpsLongitude, -151.2);
        EXPECT_EQ(d.pixelWidth, 4032);
        EXPECT_EQ(d.pixelHeight, 3024);

        // Each value is present but unusable: a date of zeros, numbers of zero, an empty list, a
        // height given as text. They have to come out as absent, not as zero or an empty text.
        d = ExifReaderService::imageMetadata(
            props({{"DateTimeOriginal", "0000:00:00 00:00:00"},
                   {"FNumber", 0.0},
                   {"ISOSpeedRatings", QVariantList{}},
                   {"ExposureTime", 0.0},
                   {"FocalLength", 0.0}},
                  {{"DateTime", "2022:12:24 18:00:00"}}, {},
                  {{ImagePropertyKey::pixelWidth, qint64(0)},
                   {ImagePropertyKey::pixelHeight, QString("3024")}}));
        EXPECT_EQ(d.dateTimeOriginal, std::nullopt);
        // The original date was present but not valid, and that is enough for the TIFF date to be
        // read.
        EXPECT_EQ(d.modifyDate, local(2022, 12, 24, 18));
        EXPECT_EQ(d.fNumber, std::nullopt);
        EXPECT_EQ(d.isoSpeed, std::nullopt);
        EXPECT_EQ(d.exposureTime, std::nullopt);
        EXPECT_EQ(d.focalLength, std::nullopt);
        EXPECT_EQ(d.pixelWidth, std::nullopt);
        EXPECT_EQ(d.pixelHeight, std::nullopt);

        // No EXIF block at all: the TIFF date still fills the modification date.
        d = ExifReaderService::imageMetadata(props({}, {{"DateTime", "2022:12:24 18:00:00"}}));
        EXPECT_EQ(d.modifyDate, local(2022, 12, 24, 18));
        EXPECT_EQ(d.createDate, std::nullopt);
        EXPECT_EQ(d.fNumber, std::nullopt);
    });
}

TEST(ExifReaderTest, GpsReferences)
{
    // A reference counts only as the exact text S or W; a small s or a number leaves the
    // coordinate positive. The stored values have to be magnitudes, so -33.9 is refused. Unlike
    // the ISO 6709 text, one bad or missing coordinate here drops both, while the limits 90 and
    // 180 are still accepted.
    const struct {
        QVariantMap gps;
        std::optional<double> latitude, longitude;
    } cases[] = {
        {{{"Latitude", 33.9}, {"LatitudeRef", "S"}, {"Longitude", 18.4}}, -33.9, 18.4},
        {{{"Latitude", 33.9}, {"LatitudeRef", "s"}, {"Longitude", 18.4}}, 33.9, 18.4},
        {{{"Latitude", 33.9}, {"Longitude", 18.4}, {"LongitudeRef", "W"}}, 33.9, -18.4},
        {{{"Latitude", 33.9}, {"LatitudeRef", qint64(1)}, {"Longitude", 18.4}}, 33.9, 18.4},
        {{{"Latitude", -33.9}, {"Longitude", 18.4}}, std::nullopt, std::nullopt},
        {{{"Latitude", 95.0}, {"Longitude", 18.4}}, std::nullopt, std::nullopt},
        {{{"Latitude", 90.0}, {"Longitude", 180.0}}, 90.0, 180.0},
        {{{"Latitude", 33.9}}, std::nullopt, std::nullopt},
        {{{"Latitude", "33.9"}, {"Longitude", 18.4}}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Data d = ExifReaderService::imageMetadata(props({}, {}, c.gps));
        EXPECT_EQ(d.gpsLatitude, c.latitude);
        EXPECT_EQ(d.gpsLongitude, c.longitude);
    }
}

TEST(ExifReaderTest, VideoInfo)
{
    // The rotation of 90 degrees swaps the sides, so 1920 x 1080 is reported as 1080 x 1920. With
    // no creation date set, the date item supplies the capture date.
    VideoInfo info;
    info.naturalSize = QSizeF(1920, 1080);
    info.rotationDegrees = 90;
    info.dateItem = test::utc(2020, 1, 1);
    info.make = "Apple";
    info.model = "iPhone 15";
    info.locationItems = {{"com.apple.quicktime.location.ISO6709", "+37.3349-122.0090/"},
                          {"com.apple.quicktime.location.accuracy.horizontal", "14.5"}};
    Data d = ExifReaderService::videoMetadata(info);
    EXPECT_EQ(d.pixelWidth, 1080);
    EXPECT_EQ(d.pixelHeight, 1920);
    EXPECT_EQ(d.dateTimeOriginal, test::utc(2020, 1, 1));
    EXPECT_EQ(d.cameraMake, "Apple");
    EXPECT_EQ(d.cameraModel, "iPhone 15");
    // The accuracy item after the position keeps it.
    EXPECT_EQ(d.gpsLatitude, 37.3349);
    EXPECT_EQ(d.gpsLongitude, -122.009);

    // The later of two positions decides, each coordinate judged on its own.
    info.locationItems = {{"location", "+10.0+020.0/"}, {"location-eng", "+91.0000+010.0000/"}};
    info.creationDate = test::utc(2021, 2, 2);
    d = ExifReaderService::videoMetadata(info);
    // The latitude of 91 is out of range and leaves the field empty; the 10 from the earlier item
    // does not come back to fill it.
    EXPECT_EQ(d.gpsLatitude, std::nullopt);
    EXPECT_EQ(d.gpsLongitude, 10);
    EXPECT_EQ(d.dateTimeOriginal, test::utc(2021, 2, 2)); // the container's own date wins

    // No picture size is set, as for a file with sound alone; its dimensions have to be absent,
    // not zero.
    VideoInfo audio;
    audio.duration = 3;
    d = ExifReaderService::videoMetadata(audio);
    EXPECT_EQ(d.pixelWidth, std::nullopt);
    EXPECT_EQ(d.pixelHeight, std::nullopt);
    EXPECT_EQ(ExifReaderService::videoMetadata(std::nullopt), Data{});
}

// Gives each test a folder of its own, removed when the fixture is destroyed, and a reader that is
// used on real files.
class ExifReaderFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + '/' + name; }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    QTemporaryDir m_dir;
    ExifReaderService m_reader;
};

TEST_F(ExifReaderFileTest, JpegAndHeic)
{
    test::ExifFields f = test::cameraExif();
    // Magnitudes with the references S and W, so both coordinates have to be read back as
    // negative.
    f.gps = test::GpsFix{33.9, "S", 18.4, "W", 12.0};
    ASSERT_TRUE(test::writeJpeg(path("a.jpg"), test::patternImage(320, 240), f));
    ASSERT_TRUE(test::writeHeic(path("b.heic"), test::patternImage(320, 240), f));
    test::inEachZone([&](const char* zone) {
        for (const char* name : {"a.jpg", "b.heic"}) {
            SCOPED_TRACE(std::string(name) + " in " + zone);
            const Data d = m_reader.readImageMetadata(url(name));
            EXPECT_EQ(d.dateTimeOriginal, local(2023, 7, 14, 18, 30, 5));
            EXPECT_EQ(d.cameraMake, "Apple");
            EXPECT_EQ(d.cameraModel, "iPhone 12 Pro");
            // EXIF stores coordinates as fractions, so a small tolerance is allowed. An absent
            // value becomes 0, which is far enough from -33.9 to fail.
            EXPECT_NEAR(d.gpsLatitude.value_or(0), -33.9, 1e-6);
            EXPECT_NEAR(d.gpsLongitude.value_or(0), -18.4, 1e-6);
            EXPECT_EQ(d.pixelWidth, 320);
            EXPECT_EQ(d.pixelHeight, 240);
            EXPECT_EQ(d.fNumber, "f2");
            EXPECT_EQ(d.exposureTime, "1-250");
            EXPECT_EQ(d.focalLength, "4mm");
            EXPECT_EQ(d.isoSpeed, "100");
            EXPECT_EQ(d.lensModel, "iPhone 12 Pro back triple camera 4.2mm f/1.6");
        }
    });
    // The name promises a JPEG but the content is plain text. This and the missing file below have
    // to give an empty result.
    ASSERT_TRUE(test::writeBytes(path("not-an-image.jpg"), "hello"));
    EXPECT_EQ(m_reader.readImageMetadata(url("not-an-image.jpg")), Data{});
    EXPECT_EQ(m_reader.readImageMetadata(url("missing.jpg")), Data{});
}

// Copies a video with extra metadata items written as QuickTime keys.
bool withMetadata(const QString& in, const QString& out,
                  const QList<std::pair<QString, QString>>& items)
{
    // The streams are copied without encoding them again, and the metadata already in the input is
    // kept. The use_metadata_tags flag lets the muxer write keys it does not know, which it would
    // otherwise drop. ffmpeg cannot write over its own input, so in and out must be different
    // files.
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-i",
                     in,
                     "-c",
                     "copy",
                     "-map_metadata",
                     "0",
                     "-movflags",
                     "use_metadata_tags"};
    // Each pair is passed as an argument of its own without a shell, so its value needs no
    // quoting.
    for (const auto& [key, value] : items)
        args << "-metadata" << key + '=' + value;
    args << out;
    QProcess ffmpeg;
    ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"), args);
    // False when ffmpeg does not start, needs more than 60 seconds or ends with an error.
    return ffmpeg.waitForFinished(60'000) && ffmpeg.exitCode() == 0;
}

TEST_F(ExifReaderFileTest, MovieAndMp4)
{
    // Has to come first: both the sample videos and their copies with added metadata depend on the
    // command.
    if (!test::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg command is not installed";
    test::VideoFields fields;
    fields.width = 64;
    fields.height = 48;
    fields.rotationDegrees = 90;
    fields.creationTime = test::utc(2023, 1, 15, 10, 30, 45);
    fields.make = "Apple";
    fields.model = "iPhone 15";
    ASSERT_TRUE(test::writeVideo(path("plain.mov"), fields));
    ASSERT_TRUE(
        withMetadata(path("plain.mov"), path("phone.mov"),
                     {{"com.apple.quicktime.location.ISO6709", "+37.3349-122.0090+010.000/"},
                      {"com.apple.quicktime.location.accuracy.horizontal", "14.5"}}));
    Data d = m_reader.readVideoMetadata(url("phone.mov"));
    // Written as 64 x 48 with a rotation of 90 degrees, so the sides come back swapped.
    EXPECT_EQ(d.pixelWidth, 48);
    EXPECT_EQ(d.pixelHeight, 64);
    EXPECT_EQ(d.dateTimeOriginal, test::utc(2023, 1, 15, 10, 30, 45));
    // The height of +010.000 is ignored, and the accuracy item, which has no signed numbers,
    // leaves the position as it was.
    EXPECT_EQ(d.gpsLatitude, 37.3349);
    EXPECT_EQ(d.gpsLongitude, -122.009);
    // A video fills the original date alone; the separate creation date stays empty although the
    // file has a creation time.
    EXPECT_EQ(d.createDate, std::nullopt);
    EXPECT_EQ(d.fNumber, std::nullopt);

    // Only the movie's date item: it gives the capture date.
    test::VideoFields bare;
    // No creation time is set here, so the date item added to the copy below is what the reader
    // has to use.
    bare.iso6709Location = "+48.8583+002.2945/";
    ASSERT_TRUE(test::writeVideo(path("bare.mp4"), bare));
    ASSERT_TRUE(
        withMetadata(path("bare.mp4"), path("dated.mp4"), {{"date", "2022-05-01T08:00:00Z"}}));
    d = m_reader.readVideoMetadata(url("dated.mp4"));
    // The Z in the item marks UTC, so the result does not depend on the zone of the machine.
    EXPECT_EQ(d.dateTimeOriginal, test::utc(2022, 5, 1, 8));
    EXPECT_EQ(d.pixelWidth, 64);
    EXPECT_EQ(d.gpsLatitude, 48.8583);
    EXPECT_EQ(d.gpsLongitude, 2.2945);
    EXPECT_EQ(m_reader.readVideoMetadata(url("missing.mov")), Data{});
}

} // namespace
} // namespace orvanta
