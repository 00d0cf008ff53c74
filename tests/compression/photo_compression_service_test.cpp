/*
 * Tests the naming of compressed copies and the service that writes them, by running real image
 * files through it and reading the results back from disk. Each fixture test builds its sources in
 * a temporary folder, wraps them as photo items, calls compress, and then checks both the returned
 * result and what lies in the folder. Failure tests matter as much as successes: they list the
 * folder again to show that a refused or broken run left the files as they were. Two tests swap in
 * a scripted Trash or write function to reach failures that a normal disk would not produce.
 */
#include "compression/copy_names.h"
#include "compression/photo_compression_service.h"
#include "grainy_image.h"
#include "platform/exif_reader.h"
#include "platform/image_encode.h"
#include "platform/image_io.h"
#include "platform/trash/trash_service.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/scripted_trash.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cerrno>

namespace orvanta {
namespace {

using enum CompressionMethod;

using test::ScriptedTrash;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. The callers compare with text that is not empty, so a lost file still fails the test.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// GoogleTest builds a new fixture object for each test, so a test starts with an empty folder and
// a service of its own. QTemporaryDir removes the folder with its contents when the fixture is
// destroyed.
class PhotoCompressionServiceTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The write is checked with EXPECT_TRUE because ASSERT_TRUE returns without a value and so
    // cannot be used in a function that returns one. After a failed write the item is still handed
    // back and the test goes on.
    PhotoItem jpeg(const QString& name, QSize size, const test::ExifFields& exif = {},
                   int quality = 92)
    {
        EXPECT_TRUE(test::writeJpeg(path(name), test::grainyImage(size.width(), size.height()),
                                    exif, quality));
        return test::filePhoto(name, path(name));
    }

    // Hidden and system entries are included so that a leftover temporary file with a leading dot
    // would show up. Sorting by name gives a fixed order, which lets callers compare the whole
    // list at once.
    QStringList folderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir m_dir;
    PhotoCompressionService m_service;
};

TEST(CopyNamesTest, NamesFollowTheOriginalAndMoveOnWhenTaken)
{
    // Only the last extension is replaced, so archive.tar.jpg keeps its .tar. A stem that already
    // ends in _compressed gets the suffix again and is not folded into the existing name.
    EXPECT_EQ(CopyNames::plainName("/p/IMG_0042.PNG", "heic"), "/p/IMG_0042_compressed.heic");
    EXPECT_EQ(CopyNames::plainName("/p/IMG_7_compressed.jpg", "jpg"),
              "/p/IMG_7_compressed_compressed.jpg");
    EXPECT_EQ(CopyNames::plainName("/p/archive.tar.jpg", "jpg"), "/p/archive.tar_compressed.jpg");

    // The listed paths are names already taken before the first reservation. The originals are
    // then reserved in order, and expected holds one name for each of them at the same position.
    struct Case {
        QList<QString> listed;
        QStringList originals;
        QString extension;
        QStringList expected;
    };
    const Case cases[] = {
        // Two originals of one stem share a name: the later moves on.
        {{},
         {"/p/IMG_1.JPG", "/p/IMG_1.PNG"},
         "jpg",
         {"/p/IMG_1_compressed.jpg", "/p/IMG_1_compressed-2.jpg"}},
        {{},
         {"/p/IMG_1.HEIC", "/p/IMG_1.JPG"},
         "heic",
         {"/p/IMG_1_compressed.heic", "/p/IMG_1_compressed-2.heic"}},
        // A listed photo holds the name, and so does a name differing only in case.
        {{"/p/IMG_1_compressed.jpg"}, {"/p/IMG_1.jpg"}, "jpg", {"/p/IMG_1_compressed-2.jpg"}},
        {{"/p/img_1_COMPRESSED.JPG", "/p/IMG_1_compressed-2.jpg"},
         {"/p/IMG_1.jpg"},
         "jpg",
         {"/p/IMG_1_compressed-3.jpg"}},
        // Other folders and other extensions do not collide.
        {{"/q/IMG_1_compressed.jpg"},
         {"/p/IMG_1.jpg", "/q/IMG_2.jpg"},
         "jpg",
         {"/p/IMG_1_compressed.jpg", "/q/IMG_2_compressed.jpg"}},
    };
    for (const Case& c : cases) {
        // One CopyNames serves a whole case because reservations add up: the second original must
        // see the name given to the first. With img_1_COMPRESSED.JPG and IMG_1_compressed-2.jpg
        // listed, the plain name and number 2 are both taken, so the result ends in -3.
        CopyNames names(c.listed);
        QStringList got;
        for (const QString& original : c.originals)
            got.append(names.reserve(original, c.extension));
        EXPECT_EQ(got, c.expected) << c.originals.join(", ").toStdString();
    }
}

TEST_F(PhotoCompressionServiceTest, WritesEachMethodsCopyBesideTheOriginal)
{
    const PhotoItem item = jpeg("IMG_7.jpg", {800, 600});
    // Both tuples deduce to the same type, with the name as a const char pointer, which the braced
    // list needs in order to be looped over. The copies differ in extension, so the second run
    // does not meet the first one's file.
    for (const auto& [method, name, format] :
         {std::tuple{qualityReduction, "IMG_7_compressed.jpg", CopyRequest::Format::jpeg},
          std::tuple{heifConversion, "IMG_7_compressed.heic", CopyRequest::Format::heic}}) {
        const auto result = m_service.compress(item, method, 0.5);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        EXPECT_TRUE(result->isSuccess());
        EXPECT_EQ(result->outputURL->toLocalFile(), path(name));
        EXPECT_EQ(result->originalSize, QFileInfo(path("IMG_7.jpg")).size());
        // The size and header are checked against the bytes on disk, not just the result's own
        // figures. Reading the format from the content means that a JPEG merely named .heic would
        // fail.
        const QByteArray written = contents(path(name));
        EXPECT_EQ(result->compressedSize, written.size());
        EXPECT_LT(result->compressedSize, result->originalSize);
        const auto header = readCopyHeader(written);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->format, format);
        EXPECT_EQ(header->storedSize, QSize(800, 600));
    }
    // Only the two copies joined the original; nothing temporary stays.
    EXPECT_EQ(folderEntries(),
              QStringList({"IMG_7.jpg", "IMG_7_compressed.heic", "IMG_7_compressed.jpg"}));
    // The copy takes the original's modification time.
    EXPECT_EQ(QFileInfo(path("IMG_7_compressed.jpg")).lastModified(),
              QFileInfo(path("IMG_7.jpg")).lastModified());
}

TEST_F(PhotoCompressionServiceTest, RefusesWhatCannotBeCompressed)
{
    // An item without a file has no place for a copy, so outputURL is empty and compress reports
    // noSourceFile before any image is involved.
    PhotoItem noFile = test::photo("lib");
    EXPECT_FALSE(PhotoCompressionService::outputURL(noFile, heifConversion));
    EXPECT_TRUE(m_service.compress(noFile, heifConversion, 0.7)
                    .error()
                    .is(PhotoCompressionError::noSourceFile));

    ASSERT_TRUE(test::writeBytes(path("broken.jpg"), test::corruptJpegBytes()));
    EXPECT_TRUE(m_service.compress(test::filePhoto("b", path("broken.jpg")), qualityReduction, 0.7)
                    .error()
                    .code.has_value());

    // The .jpg name does not help here, since the content is plain text. This gives
    // cannotLoadImage, while the corrupt JPEG above is only required to give an error that carries
    // a code.
    ASSERT_TRUE(test::writeBytes(path("notes.jpg"), "just some text, not a picture"));
    EXPECT_TRUE(m_service.compress(test::filePhoto("n", path("notes.jpg")), qualityReduction, 0.7)
                    .error()
                    .is(PhotoCompressionError::cannotLoadImage));

    // An animated GIF would lose every frame but the first.
    const QByteArray frame("\x21\xf9\x04\x00\x0a\x00\x00\x00"
                           "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                           "\x02\x02\x44\x01\x00",
                           23);
    // The lengths are passed explicitly because the data contains zero bytes, at which a
    // QByteArray built from a bare char pointer would stop. Adding the same frame twice is what
    // makes the file hold more than one image.
    const QByteArray gif =
        QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19) + frame +
        frame + ";";
    ASSERT_TRUE(test::writeBytes(path("anim.gif"), gif));
    const auto animated =
        m_service.compress(test::filePhoto("g", path("anim.gif")), qualityReduction, 0.7);
    ASSERT_FALSE(animated);
    EXPECT_TRUE(animated.error().description().contains("more than one image"));
    // Only the three inputs remain, so none of the refused runs left a copy or a partial file.
    EXPECT_EQ(folderEntries(), QStringList({"anim.gif", "broken.jpg", "notes.jpg"}));
}

TEST_F(PhotoCompressionServiceTest, NoSavingsWritesNothingAndKeepsAnEarlierCopy)
{
    // The source is saved at quality 20 and then compressed at 1.0, so the new encoding does not
    // come out smaller. That has to be found out before the earlier copy is touched, since its
    // bytes must still be there afterwards.
    const PhotoItem item = jpeg("IMG_3.jpg", {400, 300}, {}, 20);
    ASSERT_TRUE(test::writeBytes(path("IMG_3_compressed.jpg"), "earlier copy"));
    const auto result = m_service.compress(item, qualityReduction, 1.0);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is(PhotoCompressionError::noSavings));
    EXPECT_EQ(contents(path("IMG_3_compressed.jpg")), "earlier copy");
    EXPECT_EQ(folderEntries(), QStringList({"IMG_3.jpg", "IMG_3_compressed.jpg"}));
}

TEST_F(PhotoCompressionServiceTest, DownscaleCapsTheUprightLongestEdge)
{
    // The cap applies to the longest edge and the other edge is rounded to the nearest pixel. For
    // 6000 x 4000 and a cap of 2048, 4000 * 2048 / 6000 is 1365.3, giving 1365; with 4096 it is
    // 2730.7, giving 2731. No cap gives the same size as 2048, and 1600 x 1200 is already below it
    // and is not enlarged.
    struct Case {
        QSize stored;
        int orientation;
        std::optional<int> maxDimension;
        QSize expected;
    };
    const Case cases[] = {
        {{6000, 4000}, 1, std::nullopt, {2048, 1365}},
        {{6000, 4000}, 1, 4096, {4096, 2731}},
        {{1600, 1200}, 1, 2048, {1600, 1200}},
        // Stored sideways: the copy is upright, 1365 wide and 2048 high.
        {{6000, 4000}, 6, 2048, {1365, 2048}},
    };
    for (const Case& c : cases) {
        test::ExifFields exif = test::cameraExif();
        exif.orientation = c.orientation;
        // The name holds the width and orientation but not the cap, so the first two cases both
        // use P_6000_1.jpg. The removals at the end of the loop keep one case's copy out of the
        // next one's way.
        const QString name = QStringLiteral("P_%1_%2.jpg").arg(c.stored.width()).arg(c.orientation);
        const PhotoItem item = jpeg(name, c.stored, exif);
        const auto result = m_service.compress(item, resolutionDownscale, 0.7, c.maxDimension);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        const auto read = readExif(result->outputURL->toLocalFile());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->pixelSize, c.expected);
        // A missing orientation counts as 1, which also means upright. Any other value would make
        // a viewer turn pixels that have been turned already.
        EXPECT_EQ(read->orientation.value_or(1), 1);
        // The dimensions recorded in the metadata must describe the copy. Carrying over the
        // source's 6000 and 4000 would contradict the scaled pixels.
        EXPECT_EQ(read->exif.value("PixelXDimension").toLongLong(), c.expected.width());
        EXPECT_EQ(read->exif.value("PixelYDimension").toLongLong(), c.expected.height());
        QFile::remove(result->outputURL->toLocalFile());
        QFile::remove(path(name));
    }
}

TEST_F(PhotoCompressionServiceTest, KeepsMetadataAndFillsOnlyMissingDates)
{
    test::ExifFields exif = test::cameraExif();
    // With the capture date removed from the file, the item's creationDate has to supply it. The
    // expected text is the UTC clock reading of that date, 18:30:05, in EXIF's colon-separated
    // form.
    exif.dateTimeOriginal.reset();
    exif.gps = test::GpsFix{48.8584, "N", 2.2945, "E", 35.0};
    exif.appleContentIdentifier = QStringLiteral("ABCD-1234");
    PhotoItem item = jpeg("IMG_5.jpg", {640, 480}, exif);
    item.creationDate = QDateTime(QDate(2021, 7, 4), QTime(18, 30, 5), Qt::UTC);

    for (const CompressionMethod method : {qualityReduction, heifConversion}) {
        const auto result = m_service.compress(item, method, 0.6);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        const auto properties = ImageIo::properties(result->outputURL->toLocalFile());
        ASSERT_TRUE(properties);
        const QVariantMap exifMap = properties->values.value("{Exif}").toMap();
        EXPECT_EQ(exifMap.value("DateTimeOriginal").toString(), "2021:07:04 18:30:05");
        EXPECT_EQ(exifMap.value("DateTimeDigitized").toString(), "2021:07:04 18:30:05");
        EXPECT_EQ(properties->values.value("{TIFF}").toMap().value("DateTime").toString(),
                  "2021:07:04 18:30:05");
        EXPECT_EQ(properties->values.value("{TIFF}").toMap().value("Make").toString(), "Apple");
        const QVariantMap gps = properties->values.value("{GPS}").toMap();
        // EXIF stores coordinates as fractions, so the value read back may differ slightly from
        // the one written. The tolerance is a thousandth of a degree.
        EXPECT_NEAR(gps.value("Latitude").toDouble(), 48.8584, 1e-3);
        EXPECT_EQ(properties->values.value("{MakerApple}").toMap().value("17").toString(),
                  "ABCD-1234");
    }

    // A date the photo has is never replaced.
    exif.dateTimeOriginal = QStringLiteral("2019:01:02 03:04:05");
    // This photo has both its own date and a different creationDate. The one in the file must win.
    PhotoItem dated = jpeg("IMG_6.jpg", {640, 480}, exif);
    dated.creationDate = item.creationDate;
    const auto result = m_service.compress(dated, qualityReduction, 0.6);
    ASSERT_TRUE(result);
    const auto properties = ImageIo::properties(result->outputURL->toLocalFile());
    EXPECT_EQ(properties->values.value("{Exif}").toMap().value("DateTimeOriginal").toString(),
              "2019:01:02 03:04:05");
}

TEST_F(PhotoCompressionServiceTest, CarriesTheColourProfile)
{
    QImage image = test::grainyImage(500, 400);
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    ASSERT_TRUE(test::writePng(path("wide.png"), image));
    const auto source = ImageIo::properties(path("wide.png"));
    // Without this check the test could pass for nothing: if the source had no profile name, both
    // sides of the later comparison would be empty and equal.
    ASSERT_TRUE(source && source->values.contains("ProfileName"));
    for (const CompressionMethod method : {qualityReduction, heifConversion}) {
        const auto result = m_service.compress(test::filePhoto("w", path("wide.png")), method, 0.7);
        ASSERT_TRUE(result) << result.error().description().toStdString();
        const auto copy = ImageIo::properties(result->outputURL->toLocalFile());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->values.value("ProfileName"), source->values.value("ProfileName"));
    }
}

// Four blocks, red, green, blue and grey, with grain so that the originals are of a real size.
QImage colourBlocks(int width, int height)
{
    // The order matters: top left, top right, bottom left, bottom right, as the index below counts
    // them.
    const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 220),
                            qRgb(128, 128, 128)};
    QImage image = test::grainyImage(width, height);
    for (int y = 0; y < height; ++y) {
        // Treating the line as QRgb values needs an image with 32 bits per pixel, which
        // grainyImage therefore has to return.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Integer division turns each coordinate into 0 or 1. In a 400 x 300 image, x = 100
            // and y = 200 give 200 / 400 = 0 and 400 / 300 = 1, so the index is 1 * 2 + 0 = 2,
            // blue.
            const QRgb c = colours[(y * 2 / height) * 2 + x * 2 / width];
            // The remainder is 0 to 15, so the grain runs from -8 to 7. A red value of 201 leaves
            // 9 and gives a grain of 1, which turns (220, 30, 30) into (221, 31, 31). The same
            // grain goes to all three channels, so the hue hardly moves.
            const int grain = qRed(line[x]) % 16 - 8;
            line[x] =
                qRgb(std::clamp(qRed(c) + grain, 0, 255), std::clamp(qGreen(c) + grain, 0, 255),
                     std::clamp(qBlue(c) + grain, 0, 255));
        }
    }
    return image;
}

TEST_F(PhotoCompressionServiceTest, EveryCodingGivesASmallerCopyInTheOriginalsColours)
{
    // A small CMYK JPEG without a profile once got the image library's 961 KB fallback CMYK
    // profile in each RGB copy, which made every copy "larger than the original".
    const QImage blocks = colourBlocks(400, 300);
    QImage adobe = blocks;
    adobe.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QImage alpha = blocks.convertToFormat(QImage::Format_ARGB32);
    // Makes the bottom right quarter, the grey block, transparent black. Over white it shows as
    // white, whereas a copy that simply dropped the transparency would show black there and fail.
    for (int y = 150; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            alpha.setPixel(x, y, qRgba(0, 0, 0, 0));
    using Colour = test::JpegCoding::Colour;
    ASSERT_TRUE(
        test::writeCodedJpeg(path("cmyk.jpg"), blocks, {.colour = Colour::cmyk, .quality = 95}));
    ASSERT_TRUE(
        test::writeCodedJpeg(path("grey.jpg"), blocks, {.colour = Colour::grey, .quality = 95}));
    ASSERT_TRUE(test::writeJpeg(path("adobe.jpg"), adobe, {}, 95));
    ASSERT_TRUE(test::writePng(path("deep.png"), blocks.convertToFormat(QImage::Format_RGBX64)));
    ASSERT_TRUE(test::writePng(path("alpha.png"), alpha));
    // Confirms that the sources really are CMYK and 16 bits deep. Otherwise those two cases would
    // quietly test ordinary RGB images.
    ASSERT_EQ(ImageIo::properties(path("cmyk.jpg"))->values.value("ColorModel"), "CMYK");
    ASSERT_EQ(ImageIo::properties(path("deep.png"))->values.value("Depth"), 16);

    // A spread below 40 between the strongest and weakest channel counts as grey, which leaves
    // room for coding losses. (128, 128, 128) has a spread of 0, while (220, 30, 30) has 190 and
    // is named after its largest channel, red.
    const auto dominant = [](QRgb p) {
        const int c[] = {qRed(p), qGreen(p), qBlue(p)};
        if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) < 40)
            return QStringLiteral("grey");
        return QStringList{"red", "green", "blue"}.at(int(std::max_element(c, c + 3) - c));
    };
    struct Case {
        const char* name;
        QStringList blocks; // top left, top right, bottom left, bottom right
    };
    const QStringList colours{"red", "green", "blue", "grey"};
    const QStringList grey{"grey", "grey", "grey", "grey"};
    const Case cases[] = {{"cmyk.jpg", colours},
                          {"grey.jpg", grey},
                          {"adobe.jpg", colours},
                          {"deep.png", colours},
                          {"alpha.png", {"red", "green", "blue", "white"}}};
    for (const Case& c : cases) {
        const auto source = ImageIo::properties(path(c.name));
        ASSERT_TRUE(source);
        for (const CompressionMethod method :
             {qualityReduction, heifConversion, resolutionDownscale}) {
            SCOPED_TRACE(std::string(c.name) + " " + pickerLabel(method).toStdString());
            // The 200 caps the longest edge for the downscale, which takes 400 x 300 to 200 x 150.
            const auto result =
                m_service.compress(test::filePhoto("c", path(c.name)), method, 0.6, 200);
            ASSERT_TRUE(result) << result.error().description().toStdString();
            EXPECT_LT(result->compressedSize, result->originalSize);
            const QString copy = result->outputURL->toLocalFile();
            const auto written = ImageIo::properties(copy);
            ASSERT_TRUE(written);
            EXPECT_NE(written->values.value("ColorModel"), "CMYK");
            // A profile only where the original's describes the copy's pixels as they are.
            EXPECT_EQ(written->values.value("ProfileName"), source->values.value("ProfileName"));
            // Smooth scaling to 2 x 2 averages each quarter into about one pixel, so grain and
            // coding noise cancel out and one colour is left per block.
            const QImage shown =
                ImageIo::decode(copy).scaled(2, 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QStringList seen;
            for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                // As a viewer shows it over white: a HEIC copy keeps the transparency.
                const QRgb p = shown.pixel(at);
                // Blends a channel over white by its alpha. Alpha 255 keeps the value and alpha 0
                // gives 255; a value of 220 at alpha 128 gives (220 * 128 + 255 * 127) / 255 =
                // 237.
                const auto over = [&](int v) {
                    return (v * qAlpha(p) + 255 * (255 - qAlpha(p))) / 255;
                };
                const QRgb flat = qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
                // White has to be tested first, because its channels are equal too and dominant
                // would call it grey.
                seen.append(qGray(flat) > 235 ? QStringLiteral("white") : dominant(flat));
            }
            EXPECT_EQ(seen, c.blocks);
            // Clears the way for the next method, whose copy may have the same name.
            QFile::remove(copy);
        }
    }
}

TEST_F(PhotoCompressionServiceTest, OrientationAppliesExactlyOnce)
{
    // A sideways JPEG becomes an upright HEIC, and that HEIC an upright JPEG: all three show
    // the same picture, none turned twice.
    test::ExifFields exif;
    exif.orientation = 6;
    const PhotoItem item = jpeg("side.jpg", {400, 300}, exif, 100);
    const QImage shown = ImageIo::decode(path("side.jpg"));
    // The stored 400 x 300 pixels decode to 300 x 400, which shows that decode applies the
    // orientation. The comparisons below rely on that.
    ASSERT_EQ(shown.size(), QSize(300, 400));

    const auto heic = m_service.compress(item, heifConversion, 0.6);
    ASSERT_TRUE(heic) << heic.error().description().toStdString();
    const QString heicPath = heic->outputURL->toLocalFile();
    const auto heicProperties = ImageIo::properties(heicPath);
    ASSERT_TRUE(heicProperties);
    EXPECT_EQ(heicProperties->values.value("Orientation", 1).toLongLong(), 1);
    EXPECT_EQ(ImageIo::decode(heicPath).size(), QSize(300, 400));

    // The JPEG must come out smaller than an already compact HEIC, or compress would refuse it for
    // lack of savings. Hence the low quality.
    const auto back = m_service.compress(test::filePhoto("h", heicPath), qualityReduction, 0.2);
    ASSERT_TRUE(back) << back.error().description().toStdString();
    const auto read = readExif(back->outputURL->toLocalFile());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->orientation.value_or(1), 1);
    const QImage upright = ImageIo::decode(back->outputURL->toLocalFile());
    ASSERT_EQ(upright.size(), QSize(300, 400));
    // Same picture: compared cell by cell on a coarse grid, which a turn would upset.
    const auto coarse = [](const QImage& image) {
        return image.scaled(3, 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage a = coarse(shown), b = coarse(upright);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_LT(std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))), 20) << x << "," << y;
}

TEST_F(PhotoCompressionServiceTest, HeifQualityChangesTheSize)
{
    const PhotoItem item = jpeg("q.jpg", {640, 480}, {}, 100);
    const auto low = m_service.compress(item, heifConversion, 0.3);
    ASSERT_TRUE(low);
    // The size is kept and the file removed because both runs write to the same name. If the first
    // copy stayed, the second run would have to move it aside.
    const std::int64_t lowSize = low->compressedSize;
    QFile::remove(low->outputURL->toLocalFile());
    const auto high = m_service.compress(item, heifConversion, 0.9);
    ASSERT_TRUE(high);
    EXPECT_LT(lowSize, high->compressedSize);
}

TEST_F(PhotoCompressionServiceTest, AFileInTheWayGoesToTheTrashIntact)
{
    const PhotoItem item = jpeg("X.jpg", {640, 480});
    const QByteArray users = "the user's own file";
    ASSERT_TRUE(test::writeBytes(path("X_compressed.jpg"), users));

    // While the Trash refuses it, the photo fails and nothing changes.
    {
        auto refusing = std::make_shared<ScriptedTrash>(true);
        // The second member of the environment, the write function, is left empty, so only the
        // Trash differs from a normal run.
        const PhotoCompressionService service({refusing, {}});
        const auto result = service.compress(item, qualityReduction, 0.5);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().description().contains("Permission denied"));
        EXPECT_EQ(contents(path("X_compressed.jpg")), users);
        EXPECT_EQ(folderEntries(), QStringList({"X.jpg", "X_compressed.jpg"}));
    }

    auto trash = std::make_shared<ScriptedTrash>(false);
    const PhotoCompressionService service({trash, {}});
    const auto result = service.compress(item, qualityReduction, 0.5);
    ASSERT_TRUE(result) << result.error().description().toStdString();
    EXPECT_EQ(trash->asked, QStringList{path("X_compressed.jpg")});
    // The path follows the desktop Trash layout below XDG_DATA_HOME, so that variable must be set
    // for the test run. Finding the bytes there proves that the file was moved and not just
    // reported as moved.
    const QString trashed =
        QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath("Trash/files/X_compressed.jpg");
    EXPECT_EQ(contents(trashed), users);
    EXPECT_NE(contents(path("X_compressed.jpg")), users);
}

TEST_F(PhotoCompressionServiceTest, AFullDiskLeavesNothingBehind)
{
    const PhotoItem item = jpeg("D.jpg", {640, 480});
    ASSERT_TRUE(test::writeBytes(path("D_compressed.jpg"), "earlier"));
    int calls = 0;
    PhotoCompressionService::Environment environment;
    // The first call really writes, but at most 100 bytes, so the service must come back for the
    // rest and then meets the full disk. The failure therefore strikes with a partly written file,
    // the case that needs cleaning up. The counter is captured by reference and has to outlive the
    // service.
    environment.write = [&calls](int fd, const void* data, size_t size) -> ssize_t {
        if (++calls > 1) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, std::min<size_t>(size, 100));
    };
    const PhotoCompressionService service(environment);
    const auto result = service.compress(item, qualityReduction, 0.5);
    ASSERT_FALSE(result);
    // The message must come from the errno set by the failed write, so later cleanup must not
    // overwrite it before it is read.
    EXPECT_EQ(result.error().description(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(contents(path("D_compressed.jpg")), "earlier");
    EXPECT_EQ(folderEntries(), QStringList({"D.jpg", "D_compressed.jpg"}));
}

} // namespace
} // namespace orvanta
