/*
 * Checks how image files, property maps and library photos become an ImageMetadata record of
 * optional facts and display texts. Some tests hand built property maps straight to
 * parseImageProperties; others write real JPEG or PNG data and read it back, so the parsing rules
 * and the path through decoding are tested apart. Several compare whole records, which also
 * catches a field that was filled when it should have stayed absent. Place names, pixel buffers
 * and thumbnails have their own tests. Each test builds its own inputs, so they can run in any
 * order.
 */
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"
#include "support/fake_geocoder.h"
#include "support/fixtures.h"
#include "support/photo_library_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvanta;
using namespace orvanta::test;
namespace key = orvanta::ImagePropertyKey;

namespace {

// Everything but the Exif dictionary stays empty, so a field set in the parsed record can only
// come from the map passed in.
ImageProperties withExif(const QVariantMap& exif)
{
    return ImageProperties{{{key::exifDictionary, exif}}, {}};
}

ImageProperties withGps(const QVariantMap& gps)
{
    return ImageProperties{{{key::gpsDictionary, gps}}, {}};
}

// QDateTime equality compares moments in time, not clock digits, so the expected values name their
// zone instead of taking the machine's.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

// Below one second the text is the reciprocal rounded to a whole number: 0.3 gives 3.33 and so
// "1/3 s", 0.6 gives 1.67 and so "1/2 s". From one second on it is the time itself with one
// decimal. Zero, negative, infinite, NaN and absent times give no text.
TEST(MetadataService, ShutterSpeedText)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        std::optional<double> seconds;
        std::optional<QString> text;
    } cases[] = {
        {0.004, "1/250 s"},
        {0.3, "1/3 s"},
        {0.6, "1/2 s"},
        {1.0 / 3, "1/3 s"},
        {0.4, "1/3 s"}, // 2.5 rounds away from zero
        {1.0, "1.0 s"},
        {2.5, "2.5 s"},
        {30.0, "30.0 s"},
        {0.0, std::nullopt},
        {-0.5, std::nullopt},
        {inf, std::nullopt},
        {std::nan(""), std::nullopt},
        {std::nullopt, std::nullopt},
        {std::numeric_limits<double>::denorm_min(),
         "4.94066e-324 s"}, // endless reciprocal: the time itself
    };
    // On failure the message prints the seconds; -99 is not among the inputs, so it marks the case
    // with no value.
    for (const auto& c : cases)
        EXPECT_EQ(MetadataService::shutterSpeedText(c.seconds), c.text) << c.seconds.value_or(-99);
}

TEST(MetadataService, ReadsACameraJpegIntoTheRecord)
{
    QTemporaryDir dir;
    ExifFields f = cameraExif();
    // Orientation 6 is a quarter turn, which would swap the sides if it were applied; the unequal
    // 80 and 60 make such a swap visible.
    f.orientation = 6;
    f.focalLength = 26.4;
    f.exposureBias = 0.33;
    f.whiteBalance = 1;
    f.flash = 9;
    // Both coordinates are written as positive numbers, so the minus signs expected below can only
    // come from the letters S and W.
    f.gps = GpsFix{48.85, QStringLiteral("S"), 2.35, QStringLiteral("W"), 35.5};
    ASSERT_TRUE(writeJpeg(dir.filePath("a.jpg"), patternImage(80, 60), f));

    const ImageMetadata m =
        MetadataService().readMetadata(QUrl::fromLocalFile(dir.filePath("a.jpg")));
    EXPECT_EQ(m.cameraMake, "Apple");
    EXPECT_EQ(m.cameraModel, "iPhone 12 Pro");
    EXPECT_EQ(m.lens, "iPhone 12 Pro back triple camera 4.2mm f/1.6");
    EXPECT_EQ(m.focalLength, "26 mm");
    EXPECT_EQ(m.aperture, "f/1.6");
    EXPECT_EQ(m.shutterSpeed, "1/250 s");
    EXPECT_EQ(m.iso, "ISO 100");
    EXPECT_EQ(m.exposureCompensation, "+0.3 EV");
    EXPECT_EQ(m.flash, "Fired");
    EXPECT_EQ(m.whiteBalance, "Manual");
    EXPECT_EQ(m.colorSpace, "RGB");
    EXPECT_EQ(m.software, "16.5");
    EXPECT_EQ(m.orientation, 6);
    // The optionals are dereferenced next, so a missing coordinate has to end the test here. The
    // comparison then allows a small error because Exif stores coordinates as fractions.
    ASSERT_TRUE(m.gpsLatitude && m.gpsLongitude);
    EXPECT_NEAR(*m.gpsLatitude, -48.85, 1e-6);
    EXPECT_NEAR(*m.gpsLongitude, -2.35, 1e-6);
    EXPECT_EQ(m.gpsAltitude, 35.5);
    EXPECT_EQ(m.captureDate, utc(2023, 7, 14, 18, 30, 5)); // the tests run in UTC
    EXPECT_EQ(m.width, 80);                                // as stored, orientation not applied
    EXPECT_EQ(m.height, 60);
    EXPECT_EQ(m.dpi, 72);
    EXPECT_EQ(m.bitDepth, 8);
    EXPECT_EQ(m.hasAlpha, false);
    EXPECT_EQ(m.fileFormat, "public.jpeg");
    EXPECT_FALSE(m.profileName);
}

// Text under a .jpg name, a missing file, a web address and absent properties all end in the same
// empty record. A caller therefore can't tell these cases apart from the result.
TEST(MetadataService, WhatIsNotAnImageGivesTheEmptyRecord)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeBytes(dir.filePath("notes.jpg"), "just some words"));
    const MetadataService service;
    EXPECT_EQ(service.readMetadata(QUrl::fromLocalFile(dir.filePath("notes.jpg"))),
              ImageMetadata());
    EXPECT_EQ(service.readMetadata(QUrl::fromLocalFile(dir.filePath("missing.jpg"))),
              ImageMetadata());
    EXPECT_EQ(service.readMetadata(QUrl(QStringLiteral("https://example.com/a.jpg"))),
              ImageMetadata());
    EXPECT_EQ(MetadataService::parseImageProperties(std::nullopt), ImageMetadata());
}

TEST(MetadataService, PngHasAlphaAndNoCameraFields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writePng(dir.filePath("a.png"), patternImage(20, 10, 0, true)));
    const ImageMetadata m =
        MetadataService().readMetadata(QUrl::fromLocalFile(dir.filePath("a.png")));
    EXPECT_EQ(m.hasAlpha, true);
    EXPECT_EQ(m.width, 20);
    EXPECT_EQ(m.fileFormat, "public.png");
    EXPECT_FALSE(m.cameraMake);
    // Width, alpha and file format are set on this record too, yet the list holds one row:
    // infoRows leaves those three out and adds no rows for absent camera fields.
    EXPECT_TRUE((m.infoRows() == QList<std::pair<QString, QString>>{{"Color Space", "RGB"}}));
}

// The flash value is a set of bits and only the lowest says whether it fired: 9 is binary 1001, so
// "Fired", while 16 is 10000, so "Did Not Fire". For white balance 0 is "Auto", and both 1 and 2
// read as "Manual".
TEST(MetadataService, FlashAndWhiteBalanceTexts)
{
    const struct {
        qint64 flash, balance;
        const char* flashText;
        const char* balanceText;
    } cases[] = {{16, 0, "Did Not Fire", "Auto"},
                 {9, 1, "Fired", "Manual"},
                 {1, 2, "Fired", "Manual"},
                 {0, 0, "Did Not Fire", "Auto"}};
    for (const auto& c : cases) {
        const ImageMetadata m = MetadataService::parseImageProperties(
            withExif({{"Flash", c.flash}, {"WhiteBalance", c.balance}}));
        EXPECT_EQ(m.flash, QString::fromLatin1(c.flashText)) << c.flash;
        EXPECT_EQ(m.whiteBalance, QString::fromLatin1(c.balanceText)) << c.balance;
    }
}

// The ISO text needs a list whose first entry is a number. An empty list, a bare number or a
// numeric string in the list leaves the field absent; nothing is converted.
TEST(MetadataService, IsoTakesTheFirstEntryOfTheList)
{
    auto iso = [](const QVariant& v) {
        return MetadataService::parseImageProperties(withExif({{"ISOSpeedRatings", v}})).iso;
    };
    EXPECT_EQ(iso(QVariantList{qint64(100), qint64(200)}), "ISO 100");
    EXPECT_EQ(iso(QVariantList{}), std::nullopt);
    EXPECT_EQ(iso(qint64(100)), std::nullopt); // a number, not a list
    EXPECT_EQ(iso(QVariantList{QStringLiteral("100")}), std::nullopt);
}

TEST(MetadataService, GpsRule)
{
    // Only a capital S or W turns the sign; lower-case letters or no letter leave the number as it
    // is. A pair of exact zeros counts as no position, though the altitude beside it is kept,
    // while a single zero is a valid coordinate, as in 0 and 5. With a usable longitude, a
    // latitude given as text reads as 0. Altitude may be a whole number and needs no position.
    const struct {
        QVariantMap gps;
        std::optional<double> latitude, longitude, altitude;
    } cases[] = {
        {{{"Latitude", 48.85}, {"LatitudeRef", "S"}, {"Longitude", 2.35}, {"LongitudeRef", "E"}},
         -48.85,
         2.35,
         std::nullopt},
        {{{"Latitude", 48.85}, {"LatitudeRef", "s"}, {"Longitude", 2.35}, {"LongitudeRef", "w"}},
         48.85,
         2.35,
         std::nullopt},
        {{{"Latitude", 10.0}, {"Longitude", 20.0}, {"LongitudeRef", "W"}},
         10.0,
         -20.0,
         std::nullopt},
        {{{"Latitude", 0.0}, {"Longitude", 0.0}, {"Altitude", 12.0}},
         std::nullopt,
         std::nullopt,
         12.0},
        {{{"Altitude", qint64(7)}}, std::nullopt, std::nullopt, 7.0},
        {{{"Latitude", 0.0}, {"Longitude", 5.0}}, 0.0, 5.0, std::nullopt},
        {{{"Latitude", QStringLiteral("48.85")}, {"Longitude", 2.0}}, 0.0, 2.0, std::nullopt},
    };
    for (const auto& c : cases) {
        const ImageMetadata m = MetadataService::parseImageProperties(withGps(c.gps));
        EXPECT_EQ(m.gpsLatitude, c.latitude);
        EXPECT_EQ(m.gpsLongitude, c.longitude);
        EXPECT_EQ(m.gpsAltitude, c.altitude);
    }
}

// One map mixes many unusable values with a single good one, which also shows that a bad entry
// doesn't stop the others from being read. Numbers must be whole and fit their field: 1e300 is
// whole but far beyond an int. A flash of 1.5 must not be cut down to 1, which would read as
// fired.
TEST(MetadataService, ValuesOfTheWrongKindOrOutOfRangeStayAbsent)
{
    ImageProperties p;
    p.values = {
        {key::pixelWidth, 4032.5}, // not whole
        {key::pixelHeight,
         QVariant::fromValue(std::numeric_limits<qulonglong>::max())}, // does not fit
        {key::dpiWidth, 72.0},                                         // whole: taken
        {key::depth, QStringLiteral("8")},
        {key::colorModel, qint64(3)},
        {key::orientation, 1e300},
        {key::hasAlpha, qint64(2)},
        {key::exifDictionary, QVariantMap{{"FNumber", QStringLiteral("f/2")},
                                          {"LensModel", qint64(5)},
                                          {"ExposureTime", std::numeric_limits<double>::infinity()},
                                          {"FocalLength", std::nan("")},
                                          {"Flash", 1.5},
                                          {"DateTimeOriginal", qint64(20230714)}}},
        {key::tiffDictionary, QStringLiteral("not a dictionary")},
    };
    const ImageMetadata m = MetadataService::parseImageProperties(p);
    // Only dpi is set, so the comparison fails if any of the rejected entries leaks into the
    // record.
    ImageMetadata expected;
    expected.dpi = 72;
    EXPECT_EQ(m, expected);
}

// The date must have colons between year, month and day, and be a real date. Month 13 fails, and
// so does the blank form that has its separators in place but no digits.
TEST(MetadataService, CaptureDateNeedsTheCameraClockForm)
{
    auto date = [](const QString& text) {
        return MetadataService::parseImageProperties(withExif({{"DateTimeOriginal", text}}))
            .captureDate;
    };
    EXPECT_EQ(date("2023:07:14 18:30:05"), utc(2023, 7, 14, 18, 30, 5));
    for (const char* bad :
         {"", "2023-07-14 18:30:05", "2023:13:14 18:30:05", "    :  :     :  :  ", "yesterday"})
        EXPECT_EQ(date(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(MetadataService, FillsEveryFieldFromAFullSetOfProperties)
{
    ImageProperties p;
    p.typeIdentifier = "public.heic";
    p.values = {
        {key::pixelWidth, qint64(4032)},
        {key::pixelHeight, qint64(3024)},
        {key::dpiWidth, qint64(72)},
        {key::depth, qint64(8)},
        {key::hasAlpha, false},
        {key::colorModel, "RGB"},
        {key::profileName, "Display P3"},
        {key::orientation, qint64(6)},
        {key::exifDictionary, QVariantMap{{"FNumber", 1.8},
                                          {"ISOSpeedRatings", QVariantList{qint64(32)}},
                                          {"ExposureTime", 1.0 / 120},
                                          {"FocalLength", 5.1},
                                          {"ExposureBiasValue", -0.66},
                                          {"Flash", qint64(24)},
                                          {"WhiteBalance", qint64(0)},
                                          {"LensModel", "Lens"},
                                          {"DateTimeOriginal", "2021:01:02 03:04:05"}}},
        {key::tiffDictionary,
         QVariantMap{{"Make", "Apple"}, {"Model", "iPhone"}, {"Software", "17.0"}}},
        {key::gpsDictionary, QVariantMap{{"Latitude", 1.5},
                                         {"LatitudeRef", "N"},
                                         {"Longitude", 2.5},
                                         {"LongitudeRef", "E"},
                                         {"Altitude", 3.5}}},
    };
    ImageMetadata e;
    e.cameraMake = "Apple";
    e.cameraModel = "iPhone";
    e.lens = "Lens";
    e.focalLength = "5 mm";
    e.aperture = "f/1.8";
    e.shutterSpeed = "1/120 s";
    e.iso = "ISO 32";
    e.exposureCompensation = "-0.7 EV";
    e.flash = "Did Not Fire";
    e.whiteBalance = "Auto";
    e.colorSpace = "RGB";
    e.software = "17.0";
    e.orientation = 6;
    e.gpsLatitude = 1.5;
    e.gpsLongitude = 2.5;
    e.gpsAltitude = 3.5;
    e.captureDate = utc(2021, 1, 2, 3, 4, 5);
    e.width = 4032;
    e.height = 3024;
    e.dpi = 72;
    e.bitDepth = 8;
    e.hasAlpha = false;
    e.fileFormat = "public.heic";
    e.profileName = "Display P3";
    EXPECT_EQ(MetadataService::parseImageProperties(p), e);
}

// Absent parts are skipped together with their separator, so a missing region gives "Nice, France"
// with no empty place between the commas.
TEST(MetadataService, PlaceTextJoinsLocalityRegionAndCountry)
{
    auto mark = [](std::optional<QString> locality, std::optional<QString> area,
                   std::optional<QString> country) {
        Placemark p;
        p.locality = std::move(locality);
        p.administrativeArea = std::move(area);
        p.country = std::move(country);
        return p;
    };
    using Answer = FakeGeocoder::Answer;
    // Only the first placemark counts; Lyon in the second leaves no trace in the text.
    EXPECT_EQ(
        MetadataService::placeText(Answer(QList<Placemark>{
            mark("Paris", "Île-de-France", "France"), mark("Lyon", std::nullopt, std::nullopt)})),
        "Paris, Île-de-France, France");
    EXPECT_EQ(MetadataService::placeText(
                  Answer(QList<Placemark>{mark(std::nullopt, std::nullopt, "France")})),
              "France");
    EXPECT_EQ(
        MetadataService::placeText(Answer(QList<Placemark>{mark("Nice", std::nullopt, "France")})),
        "Nice, France");
    EXPECT_EQ(MetadataService::placeText(
                  Answer(QList<Placemark>{mark(std::nullopt, std::nullopt, std::nullopt)})),
              std::nullopt);
    // An empty answer and a failed lookup both give no text, so the error message does not reach
    // the caller.
    EXPECT_EQ(MetadataService::placeText(Answer(QList<Placemark>{})), std::nullopt);
    EXPECT_EQ(MetadataService::placeText(Answer(std::unexpected(QStringLiteral("failed")))),
              std::nullopt);
}

TEST(MetadataService, ReverseGeocodeAsksTheGeocoderOffTheCallingThread)
{
    // The test shares ownership of the geocoder with the service, which lets it change the answer
    // and read the recorded requests after the service is built.
    auto geocoder = std::make_shared<FakeGeocoder>();
    Placemark place;
    place.locality = "Sydney";
    place.country = "Australia";
    geocoder->setAnswer(QList<Placemark>{place});
    const MetadataService service(geocoder);
    QFuture<std::optional<QString>> future = service.reverseGeocode(-33.87, 151.21);
    // The request list is read only once the future has finished, since the lookup runs on another
    // thread.
    future.waitForFinished();
    EXPECT_EQ(future.result(), "Sydney, Australia");
    ASSERT_EQ(geocoder->requests().size(), 1);
    EXPECT_EQ(geocoder->requests().front(), std::make_pair(-33.87, 151.21));

    // The same service picks up the new answer, and placeName returns its result directly, without
    // a future to wait for.
    geocoder->setAnswer(std::unexpected(QStringLiteral("no network")));
    EXPECT_EQ(service.placeName(1, 2), std::nullopt);
}

// A service built without a geocoder still finds place names, here with the region included.
TEST(MetadataService, ReverseGeocodeWithTheGazetteer)
{
    EXPECT_EQ(MetadataService().placeName(-33.8688, 151.2093),
              "Sydney, New South Wales, Australia");
}

TEST(MetadataService, RgbaPixelsStretchTheImageOverTheSquare)
{
    // A 4 by 2 image squeezed into a 2 by 2 square shows that proportions are not kept. Each
    // target pixel covers two source pixels of one colour, so red and blue should stay apart.
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 0));
        for (int x = 2; x < 4; ++x)
            image.setPixelColor(x, y, QColor(0, 0, 255, 128));
    }
    EXPECT_FALSE(MetadataService::rgbaPixels(image, 0));
    EXPECT_FALSE(MetadataService::rgbaPixels(image, -3));
    EXPECT_FALSE(MetadataService::rgbaPixels(QImage(), 2));
    // A side of 1048576 at four bytes a pixel needs 2^42 bytes, or 4 TiB; the call has to answer
    // with nothing instead of failing on the allocation.
    EXPECT_FALSE(MetadataService::rgbaPixels(image, 1 << 20)); // far too big to hold

    const auto bytes = MetadataService::rgbaPixels(image, 2);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 16);
    // Plain char may be signed, in which case 255 would read as -1, so the bytes are viewed as
    // unsigned.
    const auto* b = reinterpret_cast<const uchar*>(bytes->constData());
    for (int row = 0; row < 2; ++row) {
        // Rows follow each other without padding: two pixels of four bytes make a row of 8 bytes,
        // and 16 in all.
        const uchar* left = b + row * 8;
        const uchar* right = left + 4;
        EXPECT_EQ(QList<int>({left[0], left[1], left[2], left[3]}), QList<int>({255, 0, 0, 255}));
        // Premultiplied: half-transparent blue keeps half its blue.
        EXPECT_EQ(right[0], 0);
        EXPECT_EQ(right[1], 0);
        EXPECT_NEAR(right[2], 128, 2);
        EXPECT_NEAR(right[3], 128, 2);
    }
}

TEST(MetadataService, ThumbnailsOfAFile)
{
    QTemporaryDir dir;
    ExifFields f = cameraExif();
    // The embedded preview is plain green and the main picture is a pattern, so colour tells which
    // one a thumbnail came from. Size can't: 160 by 120 and 400 by 300 both shrink to 80 by 60.
    f.thumbnail = ExifThumbnail{QSize(160, 120), QColor(Qt::green)};
    ASSERT_TRUE(writeJpeg(dir.filePath("a.jpg"), patternImage(400, 300), f));
    const QImage preview = MetadataService::thumbnail(dir.filePath("a.jpg"), 80);
    const QImage decoded = MetadataService::decodedThumbnail(dir.filePath("a.jpg"), 80);
    EXPECT_EQ(preview.size(), QSize(80, 60));
    EXPECT_EQ(decoded.size(), QSize(80, 60));
    // Strong green shows that thumbnail used the embedded preview; weak green near the corner
    // shows that decodedThumbnail went to the picture itself.
    EXPECT_GT(preview.pixelColor(40, 30).green(), 200);
    EXPECT_LT(decoded.pixelColor(2, 2).green(), 60);
    EXPECT_TRUE(MetadataService::thumbnail(dir.filePath("missing.jpg"), 80).isNull());
}

// The two kinds of fact follow different rules. The asset's date replaces the one in the data even
// when the asset has none, while its position is used only when it has one.
TEST(MetadataService, AssetFactsReplaceTheDateAndThePosition)
{
    ExifFields f = cameraExif();
    f.gps = GpsFix{10, QStringLiteral("N"), 20, QStringLiteral("E"), 5.0};
    const QByteArray withGps = ImageIo::encodeJpeg(patternImage(40, 30), 90, exifBlock(f));
    const QByteArray withoutGps =
        ImageIo::encodeJpeg(patternImage(40, 30), 90, exifBlock(cameraExif()));

    // These values differ from those in the encoded data, so each check below shows which source
    // won.
    MetadataService::AssetFacts located;
    located.creationDate = utc(2022, 2, 2, 2, 2, 2);
    located.latitude = -1.5;
    located.longitude = 2.5;
    located.altitude = 7.0;

    // No data: the empty record, whatever the asset knows.
    EXPECT_EQ(MetadataService::metadataForAsset(std::nullopt, located), ImageMetadata());

    ImageMetadata m = MetadataService::metadataForAsset(withoutGps, located);
    EXPECT_EQ(m.captureDate, utc(2022, 2, 2, 2, 2, 2));
    EXPECT_EQ(m.gpsLatitude, -1.5);
    EXPECT_EQ(m.gpsLongitude, 2.5);
    EXPECT_EQ(m.gpsAltitude, 7.0);
    EXPECT_EQ(m.cameraMake, "Apple");

    MetadataService::AssetFacts bare; // no date, no location
    m = MetadataService::metadataForAsset(withGps, bare);
    EXPECT_EQ(m.captureDate, std::nullopt); // the data's date is replaced by the asset's none
    // With no location on the asset, the position in the data stays, altitude included.
    EXPECT_NEAR(m.gpsLatitude.value_or(0), 10, 1e-6);
    EXPECT_NEAR(m.gpsLongitude.value_or(0), 20, 1e-6);
    EXPECT_EQ(m.gpsAltitude, 5.0);

    // Data that is no image: the asset's facts on an empty record.
    m = MetadataService::metadataForAsset(QByteArray("garbage"), located);
    // Unreadable bytes still count as data, so the asset's facts are applied; only absent data
    // gives the fully empty record.
    EXPECT_EQ(m.captureDate, utc(2022, 2, 2, 2, 2, 2));
    EXPECT_EQ(m.gpsLatitude, -1.5);
    EXPECT_FALSE(m.cameraMake);
}

TEST(MetadataService, ReadsALibraryPhotoThroughTheGateway)
{
    PhotoLibraryFolder folder;
    StillFields still;
    still.exif = cameraExif();
    still.exif.gps = GpsFix{10, QStringLiteral("N"), 20, QStringLiteral("E"), std::nullopt};
    const QString file = folder.jpeg(QStringLiteral("IMG_0001.JPG"), still);
    // Access is granted before the library is opened and queried, as the fetch below must return
    // the photo.
    folder.authorize();
    PhotoLibraryService library(folder.open());
    const QList<PhotoAsset> assets = library.fetchAllAssets();
    ASSERT_EQ(assets.size(), 1);

    const MetadataService service;
    // A copy, so its location can be changed below without touching the fetched list.
    PhotoAsset asset = assets.front();
    ImageMetadata m = service.readMetadata(asset, library);
    EXPECT_EQ(m.cameraModel, "iPhone 12 Pro");
    // The date expected is the asset's own, not the one in the Exif block; toUTC changes how it is
    // expressed, not the moment.
    EXPECT_EQ(m.captureDate,
              asset.creationDate ? std::optional(asset.creationDate->toUTC()) : std::nullopt);

    // The file still holds 10 and 20, so getting -3 and -4 shows that the asset's location wins
    // over the position in the data.
    asset.location = PhotoLocation{-3.0, -4.0, std::nullopt};
    m = service.readMetadata(asset, library);
    EXPECT_EQ(m.gpsLatitude, -3.0);
    EXPECT_EQ(m.gpsLongitude, -4.0);

    // The asset in hand still has its date and location, but with the file gone there is no data
    // to read, and the record stays empty. The removal is asserted because the last check means
    // nothing if the file is still there.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(service.readMetadata(asset, library), ImageMetadata());
}
