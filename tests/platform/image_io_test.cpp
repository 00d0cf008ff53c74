/*
 * Writes pictures with known content and metadata as JPEG, HEIC, PNG and camera raw files and
 * checks the properties, whole decodes and thumbnails read back from them. A generated pattern
 * with a known gradient, or a preview of plain magenta, shows which pixels were used and how they
 * were turned. Calls that take a path and calls that take encoded bytes must agree. Inputs whose
 * headers claim huge pictures are built by hand, and have to be refused within a time limit.
 */
#include "platform/image_encode.h"
#include "platform/image_io.h"
#include "platform/jpeg_grey_decode.h"
#include "platform/raw_image.h"
#include "platform/vector_code_lock.h"
#include "support/file_tree.h"
#include "support/fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

using namespace orvanta;
using namespace orvanta::test;
namespace key = orvanta::ImagePropertyKey;

namespace {

// A missing dictionary comes back as an empty map, and a lookup in that gives an invalid QVariant,
// so an expectation fails instead of the test crashing.
QVariantMap dictionary(const ImageProperties& p, const char* name)
{
    return p.values.value(QString::fromLatin1(name)).toMap();
}

// The stored pattern has red growing to the right and green growing downwards.
bool looksLikeStoredBottomLeft(const QColor& c)
{
    return c.red() < 80 && c.green() > 170;
}

// The CRC-32 that PNG chunks carry, one bit at a time, with the register inverted at the start and
// at the end. The made-up PNG needs right checksums, or a reader could turn it down for those and
// not for its size.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes;
    // The highest byte goes first: 100,000 is 0x000186A0 and becomes 00 01 86 A0.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xff));
    return bytes;
}

// The length counts the data alone, while the checksum covers the type and the data.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type) + data;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32(body));
}

// A few hundred bytes of PNG whose header claims a grey picture of 100,000 × 100,000 pixels.
QByteArray bombPng()
{
    QByteArray header = bigEndian32(100'000) + bigEndian32(100'000);
    // Eight bits per sample and colour type 0, which is grey, then zeros for compression, filter
    // and interlace method.
    header.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    // Two rows only, each a filter byte and 100,000 pixels, and all zeros, so they compress to
    // very little. qCompress puts a length of four bytes before its output, which PNG does not
    // have.
    const QByteArray rows = qCompress(QByteArray(100'001 * 2, '\0'), 9).mid(4); // zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", rows) +
           pngChunk("IEND", {});
}

// A copy that was made, or that failed for another reason, does not count as a refusal.
bool cannotDecode(const std::expected<EncodedCopy, CopyEncodeError>& copy)
{
    return !copy && copy.error() == CopyEncodeError::cannotDecode;
}

// A real small JPEG whose frame header is made to claim `size`: a few kilobytes standing for a
// picture that would take seconds and gigabytes to decode.
QByteArray withClaimedSize(QByteArray jpeg, QSize size)
{
    // Walks the segments that follow the two-byte start marker. The condition keeps the furthest
    // byte written below, at pos + 8, inside the data.
    for (qsizetype pos = 2; pos + 9 < jpeg.size();) {
        const auto marker = quint8(jpeg[pos + 1]);
        const int length = quint8(jpeg[pos + 2]) << 8 | quint8(jpeg[pos + 3]);
        // A frame header has its marker, a length and one byte of precision before the height at 5
        // and the width at 7. Both are 16 bits with the high byte first, so 16,392 is written as
        // 40 08 in hexadecimal, and a side above 65,535 cannot be claimed.
        if (marker >= 0xC0 && marker <= 0xC2) {
            jpeg[pos + 5] = char(size.height() >> 8);
            jpeg[pos + 6] = char(size.height() & 0xFF);
            jpeg[pos + 7] = char(size.width() >> 8);
            jpeg[pos + 8] = char(size.width() & 0xFF);
            return jpeg;
        }
        // The length counts its own two bytes but not the two of the marker, hence the 2 added
        // here.
        pos += 2 + length;
    }
    // Reached when no frame header was found; callers assert that the result is not empty.
    return {};
}

class ImageIoTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

// libvips sets VIPSHOME as it starts. Starting it on a worker thread, at a first decode, once
// crashed another thread that read the environment as it started; it must be up before main.
TEST(ImageIoStart, TheDecodingLibraryIsStartedBeforeAnyImageIsRead)
{
    EXPECT_NE(std::getenv("VIPSHOME"), nullptr);
}

// liborc frees compiled vector code without a lock of its own. libvips must reach the process's
// lock instead; if a change of linking hid it, the vector paths would silently stay off.
TEST(ImageIoStart, TheDecodingLibrarysVectorCodeIsCompiledAndFreedUnderOneLock)
{
    ImageIo::start();
    EXPECT_TRUE(vectorCodeIsLocked());
}

TEST_F(ImageIoTest, ReadsJpegPropertiesFromExifAndHeader)
{
    ExifFields f = cameraExif();
    f.orientation = 6;
    // The numbers are positive and the direction is in the references. The reader must pass on
    // both as they are stored, so the latitude is expected as 48.85 with S and not as -48.85.
    f.gps = GpsFix{48.85, QStringLiteral("S"), 2.35, QStringLiteral("W"), 35.0};
    // Two values, so that a reader that kept only the first would be noticed.
    f.isoSpeedRatings = {100, 200};
    ASSERT_TRUE(writeJpeg(path("a.jpg"), patternImage(80, 60), f));

    const auto p = ImageIo::properties(path("a.jpg"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->typeIdentifier, "public.jpeg");
    EXPECT_EQ(p->values.value(key::pixelWidth), QVariant(qint64(80)));
    EXPECT_EQ(p->values.value(key::pixelHeight), QVariant(qint64(60)));
    EXPECT_EQ(p->values.value(key::orientation), QVariant(qint64(6)));
    EXPECT_EQ(p->values.value(key::depth), QVariant(qint64(8)));
    EXPECT_EQ(p->values.value(key::hasAlpha), QVariant(false));
    EXPECT_EQ(p->values.value(key::colorModel), QVariant(QStringLiteral("RGB")));
    EXPECT_EQ(p->values.value(key::dpiWidth), QVariant(qint64(72)));

    const QVariantMap exif = dictionary(*p, key::exifDictionary);
    EXPECT_EQ(exif.value("DateTimeOriginal"), QVariant(QStringLiteral("2023:07:14 18:30:05")));
    EXPECT_DOUBLE_EQ(exif.value("ExposureTime").toDouble(), 0.004);
    EXPECT_DOUBLE_EQ(exif.value("FNumber").toDouble(), 1.6);
    EXPECT_EQ(exif.value("ISOSpeedRatings"), QVariant(QVariantList{qint64(100), qint64(200)}));
    EXPECT_EQ(exif.value("Flash"), QVariant(qint64(16)));
    EXPECT_EQ(exif.value("LensModel").typeId(), QMetaType::QString);

    const QVariantMap tiff = dictionary(*p, key::tiffDictionary);
    EXPECT_EQ(tiff.value("Make"), QVariant(QStringLiteral("Apple")));
    EXPECT_EQ(tiff.value("Model"), QVariant(QStringLiteral("iPhone 12 Pro")));

    const QVariantMap gps = dictionary(*p, key::gpsDictionary);
    EXPECT_NEAR(gps.value("Latitude").toDouble(), 48.85, 1e-6);
    EXPECT_EQ(gps.value("LatitudeRef"), QVariant(QStringLiteral("S")));
    EXPECT_NEAR(gps.value("Longitude").toDouble(), 2.35, 1e-6);
    EXPECT_EQ(gps.value("LongitudeRef"), QVariant(QStringLiteral("W")));
    EXPECT_DOUBLE_EQ(gps.value("Altitude").toDouble(), 35.0);

    // No marker was written for this file, so the key must be missing and not merely hold an empty
    // map.
    EXPECT_FALSE(p->values.contains(key::makerAppleDictionary));
}

TEST_F(ImageIoTest, ReadsTheLivePhotoMarkerOfTheAppleMakerNote)
{
    ExifFields marked = cameraExif();
    marked.appleContentIdentifier = QStringLiteral("6F1C2A3B-0000-4000-8000-00000000ABCD");
    ExifFields emptyMarker = cameraExif();
    // An empty string set in the optional is a marker that is present but empty. The reading must
    // keep it apart from no marker: key 17 with empty text here, no dictionary at all for
    // plain.jpg.
    emptyMarker.appleContentIdentifier = QString();
    ASSERT_TRUE(writeJpeg(path("marked.jpg"), patternImage(32, 24), marked));
    ASSERT_TRUE(writeJpeg(path("empty.jpg"), patternImage(32, 24), emptyMarker));
    ASSERT_TRUE(writeJpeg(path("plain.jpg"), patternImage(32, 24), cameraExif()));

    EXPECT_EQ(
        dictionary(*ImageIo::properties(path("marked.jpg")), key::makerAppleDictionary).value("17"),
        QVariant(*marked.appleContentIdentifier));
    EXPECT_EQ(
        dictionary(*ImageIo::properties(path("empty.jpg")), key::makerAppleDictionary).value("17"),
        QVariant(QString()));
    EXPECT_FALSE(
        ImageIo::properties(path("plain.jpg"))->values.contains(key::makerAppleDictionary));
}

TEST_F(ImageIoTest, ThumbnailTakesTheEmbeddedPreviewAndDecodedThumbnailNever)
{
    ExifFields f = cameraExif();
    f.orientation = 6;
    // Both pictures are 4:3, so the preview fits the image, and its plain magenta is easily told
    // from the pattern.
    f.thumbnail = ExifThumbnail{QSize(160, 120), QColor(Qt::magenta)};
    ASSERT_TRUE(writeJpeg(path("a.jpg"), patternImage(800, 600), f));

    const QImage preview = ImageIo::thumbnail(path("a.jpg"), 64);
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(48, 64)); // upright: the orientation turns it
    const QColor p = preview.pixelColor(24, 32);
    EXPECT_GT(p.red(), 200);
    EXPECT_LT(p.green(), 60);
    EXPECT_GT(p.blue(), 200);

    const QImage decoded = ImageIo::decodedThumbnail(path("a.jpg"), 64);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(48, 64));
    // Orientation 6 is shown by a quarter turn clockwise, which brings the stored bottom-left
    // corner, low in red and high in green, to the top left.
    EXPECT_TRUE(looksLikeStoredBottomLeft(decoded.pixelColor(1, 1)));

    // A preview smaller than asked for is handed over as it is, never enlarged.
    EXPECT_EQ(ImageIo::thumbnail(path("a.jpg"), 1000).size(), QSize(120, 160));
    // Without a preview, the thumbnail is decoded.
    ASSERT_TRUE(writeJpeg(path("b.jpg"), patternImage(800, 600), cameraExif()));
    EXPECT_EQ(ImageIo::thumbnail(path("b.jpg"), 100).size(), QSize(100, 75));
}

// Small JPEGs are shrunk by another reader than large ones: whatever the colour model,
// orientation and size, the thumbnail shows what the whole decode shows, shrunk to fit.
TEST_F(ImageIoTest, SmallJpegThumbnailsShowWhatTheWholeDecodeShows)
{
    using Colour = JpegCoding::Colour;
    // The last case is smaller than the 32 pixels asked for and must keep its size.
    const struct {
        Colour colour;
        int orientation;
        QSize stored;
    } cases[] = {
        {Colour::ycbcr, 1, {160, 120}}, {Colour::ycbcr, 6, {160, 120}},
        {Colour::ycbcr, 8, {200, 150}}, {Colour::grey, 3, {120, 160}},
        {Colour::cmyk, 1, {160, 120}},  {Colour::ycbcr, 1, {24, 18}},
    };
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("small-%1-%2-%3.jpg")
                                      .arg(int(c.colour))
                                      .arg(c.orientation)
                                      .arg(c.stored.width()));
        ExifFields exif;
        exif.orientation = c.orientation;
        ASSERT_TRUE(writeCodedJpeg(file, patternImage(c.stored.width(), c.stored.height(), 3),
                                   JpegCoding{.colour = c.colour}, exif));
        const QImage whole = ImageIo::decode(file);
        ASSERT_FALSE(whole.isNull());
        const QImage thumbnail = ImageIo::decodedThumbnail(file, 32);
        // The whole decode is upright already: 200 by 150 with orientation 8 is 150 by 200 and
        // shrinks to 24 by 32.
        const QSize expected = whole.size().scaled(32, 32, Qt::KeepAspectRatio);
        ASSERT_EQ(thumbnail.size(), whole.width() > 32 ? expected : whole.size())
            << int(c.colour) << " " << c.orientation;
        const QImage shrunk =
            whole.scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Summed over three channels and divided below by three times the pixel count, so the
        // bound of 12 is a mean in levels of 255. The two ways of shrinking need not give equal
        // pixels.
        double difference = 0;
        for (int y = 0; y < shrunk.height(); ++y)
            for (int x = 0; x < shrunk.width(); ++x) {
                const QRgb a = shrunk.pixel(x, y), b = thumbnail.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LT(difference / (3.0 * shrunk.width() * shrunk.height()), 12)
            << int(c.colour) << " " << c.orientation;
        // These files carry no embedded preview, so both calls have to decode and must give the
        // very same pixels.
        EXPECT_EQ(ImageIo::thumbnail(file, 32), thumbnail) << int(c.colour) << " " << c.orientation;
    }
}

TEST_F(ImageIoTest, DecodeAppliesEveryOrientation)
{
    // Where the stored top-left pixel ends up once shown upright, for a 40 × 20 picture.
    const struct {
        int orientation;
        QSize size;
        QPoint storedTopLeft;
    } cases[] = {
        {1, {40, 20}, {0, 0}},   {2, {40, 20}, {39, 0}}, {3, {40, 20}, {39, 19}},
        {4, {40, 20}, {0, 19}},  {5, {20, 40}, {0, 0}},  {6, {20, 40}, {19, 0}},
        {7, {20, 40}, {19, 39}}, {8, {20, 40}, {0, 39}},
    };
    // A white block of 4 by 4 marks the stored top-left corner on black, and the corner where it
    // turns up tells the eight orientations apart together with the size.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixelColor(x, y, Qt::white);
    for (const auto& c : cases) {
        ExifFields f;
        f.orientation = c.orientation;
        const QString file = path(QStringLiteral("o%1.jpg").arg(c.orientation));
        // Quality 100 keeps the black around the small block from bleeding much into it, which the
        // brightness bound of 200 below relies on.
        ASSERT_TRUE(writeJpeg(file, picture, f, 100));
        const QImage image = ImageIo::decode(file);
        ASSERT_EQ(image.size(), c.size) << c.orientation;
        // Steps from the expected corner into the block, away from its edge: a coordinate of 0
        // becomes 1, and the corner (39, 19) of a 40 by 20 picture becomes (37, 17).
        const QPoint inside(
            std::min(c.storedTopLeft.x(), c.size.width() - 2) + (c.storedTopLeft.x() ? -1 : 1),
            std::min(c.storedTopLeft.y(), c.size.height() - 2) + (c.storedTopLeft.y() ? -1 : 1));
        EXPECT_GT(qGray(image.pixel(inside)), 200) << c.orientation;
    }
}

TEST_F(ImageIoTest, DecodesLargeTurnedImagesWhole)
{
    // Big enough that turning it cannot be done while streaming the rows.
    ExifFields f;
    f.orientation = 6;
    ASSERT_TRUE(writeJpeg(path("big.jpg"), patternImage(2400, 1800), f));
    const QImage image = ImageIo::decode(path("big.jpg"));
    ASSERT_EQ(image.size(), QSize(1800, 2400));
    EXPECT_TRUE(looksLikeStoredBottomLeft(image.pixelColor(4, 4)));
    // The size asked for equals the longer side, so the thumbnail path has to turn the picture at
    // its full size as well.
    EXPECT_EQ(ImageIo::decodedThumbnail(path("big.jpg"), 2400).size(), QSize(1800, 2400));
}

TEST_F(ImageIoTest, ReadsHeicWithExifAndItsThumbnail)
{
    ExifFields f = cameraExif();
    f.gps = GpsFix{35.68, QStringLiteral("N"), 139.69, QStringLiteral("E"), std::nullopt};
    // The last two arguments are the quality and the longer side of the embedded thumbnail, which
    // is 96 by 72 for this picture.
    ASSERT_TRUE(writeHeic(path("a.heic"), patternImage(320, 240), f, 50, 96));
    const auto p = ImageIo::properties(path("a.heic"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->typeIdentifier, "public.heic");
    EXPECT_EQ(p->values.value(key::pixelWidth), QVariant(qint64(320)));
    EXPECT_EQ(p->values.value(key::pixelHeight), QVariant(qint64(240)));
    EXPECT_EQ(dictionary(*p, key::tiffDictionary).value("Model"),
              QVariant(QStringLiteral("iPhone 12 Pro")));
    EXPECT_NEAR(dictionary(*p, key::gpsDictionary).value("Longitude").toDouble(), 139.69, 1e-6);

    EXPECT_EQ(ImageIo::thumbnail(path("a.heic"), 64).size(), QSize(64, 48));
    EXPECT_EQ(ImageIo::thumbnail(path("a.heic"), 500).size(), QSize(96, 72)); // the embedded one
    // This call passes over the embedded thumbnail, and since 500 is more than the picture has, it
    // comes back at its own 320 by 240.
    EXPECT_EQ(ImageIo::decodedThumbnail(path("a.heic"), 500).size(), QSize(320, 240));
    EXPECT_EQ(ImageIo::decode(path("a.heic")).size(), QSize(320, 240));
}

TEST_F(ImageIoTest, HeicOrientationFollowsTheContainer)
{
    // The EXIF says "turned" but the container shows the image as stored: no quarter turn.
    ExifFields f;
    f.orientation = 6;
    ASSERT_TRUE(writeHeic(path("a.heic"), patternImage(64, 32), f));
    const auto p = ImageIo::properties(path("a.heic"));
    ASSERT_TRUE(p);
    // The key is left out altogether, so a caller that follows it cannot turn the picture away
    // from what the container shows.
    EXPECT_FALSE(p->values.contains(key::orientation));
    EXPECT_EQ(ImageIo::decode(path("a.heic")).size(), QSize(64, 32));
}

TEST_F(ImageIoTest, RawFilesReadOneAfterAnotherEachGiveTheirOwnFacts)
{
    // One thread reads facts and previews of raw files in turn, a broken one and a developed
    // one among them: nothing of one file may show in the next.
    ASSERT_TRUE(writeDng(path("a.dng"), DngFields{64, 48, 6, "A", "One", QSize(32, 24)}));
    ASSERT_TRUE(writeDng(path("b.dng"), DngFields{96, 64, 1, "B", "Two", std::nullopt}));
    // Starts like a little-endian TIFF, as a DNG does, and goes on with bytes that make no
    // directory.
    ASSERT_TRUE(writeBytes(path("broken.dng"), QByteArray("II*\0", 4) + QByteArray(64, '\xFF')));
    // The order matters: facts left over from a.dng would give broken.dng a size of 64 by 48 where
    // none is expected, and a.dng is read again after b.dng to catch the opposite mix-up.
    const struct {
        const char* file;
        std::optional<QSize> size;
        int orientation;
    } reads[] = {
        {"a.dng", QSize(64, 48), 6}, {"broken.dng", std::nullopt, 0}, {"b.dng", QSize(96, 64), 1},
        {"a.dng", QSize(64, 48), 6}, {"b.dng", QSize(96, 64), 1},
    };
    for (const auto& r : reads) {
        const std::optional<RawFacts> facts = rawFacts(path(QString::fromLatin1(r.file)));
        ASSERT_EQ(facts.has_value(), r.size.has_value()) << r.file;
        if (facts) {
            EXPECT_EQ(facts->pixelSize, *r.size) << r.file;
            EXPECT_EQ(facts->orientation, r.orientation) << r.file;
        }
    }
    const std::optional<RawPreview> preview = rawPreview(path("a.dng"));
    ASSERT_TRUE(preview);
    // This is the size of the raw picture, 64 by 48, and not that of the 32 by 24 preview. A
    // caller needs it to judge whether the preview shows the whole image.
    EXPECT_EQ(preview->imageSize, QSize(64, 48));
    EXPECT_EQ(preview->orientation, 6);
    EXPECT_FALSE(rawPreview(path("b.dng"))); // no preview of its own, and none left over
    // The flag asks for a develop at half size, so 96 by 64 gives 48 by 32.
    EXPECT_EQ(rawDecode(path("b.dng"), true).size(), QSize(48, 32));
    // Facts are read once more after a preview and a develop on the same thread, since either
    // could leave something behind.
    const std::optional<RawFacts> after = rawFacts(path("a.dng"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->pixelSize, QSize(64, 48));
}

TEST_F(ImageIoTest, ReadsPngWithAlpha)
{
    ASSERT_TRUE(writePng(path("a.png"), patternImage(40, 30, 0, true)));
    const auto p = ImageIo::properties(path("a.png"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->typeIdentifier, "public.png");
    EXPECT_EQ(p->values.value(key::hasAlpha), QVariant(true));
    EXPECT_FALSE(p->values.contains(key::exifDictionary));
    const QImage image = ImageIo::decode(path("a.png"));
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_TRUE(image.hasAlphaChannel());
    // PNG loses nothing, so the alpha of this pixel has to come back as exactly 64, which a
    // channel filled with 255 would not give.
    EXPECT_EQ(qAlpha(image.pixel(35, 5)), 64);
}

TEST_F(ImageIoTest, ReadsCameraRawThroughTheRawDecoder)
{
    DngFields f;
    f.orientation = 6;
    f.previewSize = QSize(32, 24);
    ASSERT_TRUE(writeDng(path("a.dng"), f));
    const auto p = ImageIo::properties(path("a.dng"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->typeIdentifier, "com.adobe.raw-image");
    // Properties give the stored size with the orientation beside it, while the images below come
    // turned: the stored 64 by 48 is decoded as 48 by 64.
    EXPECT_EQ(p->values.value(key::pixelWidth), QVariant(qint64(64)));
    EXPECT_EQ(p->values.value(key::pixelHeight), QVariant(qint64(48)));
    EXPECT_EQ(p->values.value(key::orientation), QVariant(qint64(6)));

    EXPECT_EQ(ImageIo::thumbnail(path("a.dng"), 100).size(), QSize(24, 32)); // the preview, turned
    EXPECT_EQ(ImageIo::decodedThumbnail(path("a.dng"), 100).size(),
              QSize(24, 32)); // half-size develop
    EXPECT_EQ(ImageIo::decode(path("a.dng")).size(), QSize(48, 64));

    // Without a preview the thumbnail is developed from the raw data.
    ASSERT_TRUE(writeDng(path("b.dng"), DngFields{}));
    EXPECT_EQ(ImageIo::thumbnail(path("b.dng"), 16).size(), QSize(16, 12));
}

TEST_F(ImageIoTest, BrokenFilesGiveNothing)
{
    QByteArray truncated;
    {
        ASSERT_TRUE(writeJpeg(path("whole.jpg"), patternImage(64, 48), cameraExif()));
        QFile whole(path("whole.jpg"));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        // Only the first 300 bytes of a good JPEG are kept, so the file starts well and then ends
        // too early.
        truncated = whole.readAll().left(300);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.jpg", {}},
        {"corrupt.jpg", corruptJpegBytes()},
        {"text.jpg", "not an image at all"},
        {"truncated.jpg", truncated},
        {"corrupt.heic", QByteArray("\0\0\0\x18"
                                    "ftypheic",
                                    12) +
                             QByteArray(64, 'x')},
        {"corrupt.dng", QByteArray("II*\0", 4) + QByteArray(64, '\xFF')},
    };
    for (const auto& c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeBytes(file, c.bytes));
        const auto p = ImageIo::properties(file);
        // Properties may still be returned for a broken file, as long as they claim no pixel
        // width.
        EXPECT_FALSE(p && p->values.contains(key::pixelWidth)) << c.name;
        EXPECT_TRUE(ImageIo::thumbnail(file, 64).isNull()) << c.name;
        EXPECT_TRUE(ImageIo::decodedThumbnail(file, 64).isNull()) << c.name;
        EXPECT_TRUE(ImageIo::decode(file).isNull()) << c.name;
    }
    EXPECT_FALSE(ImageIo::properties(path("missing.jpg")));
    EXPECT_FALSE(ImageIo::properties(QByteArray()));
    // A size of 0 gives a null image even though this file is whole.
    EXPECT_TRUE(ImageIo::thumbnail(path("whole.jpg"), 0).isNull());
}

TEST_F(ImageIoTest, APictureClaimingBillionsOfPixelsIsNeverDecoded)
{
    const QByteArray bomb = bombPng();
    EXPECT_LT(bomb.size(), 1024);
    ASSERT_TRUE(writeBytes(path("bomb.png"), bomb));
    const auto p = ImageIo::properties(path("bomb.png"));
    ASSERT_TRUE(p);
    // The claimed size is still reported, so refusing to decode does not hide what the header
    // says.
    EXPECT_EQ(p->values.value(key::pixelWidth), QVariant(qint64(100'000)));

    // Refused from its header, at once, whichever way it is asked for.
    auto nothing = std::make_shared<std::atomic<int>>(0);
    const QString file = path("bomb.png");
    // The lambda captures its inputs and the shared counter by value, so it holds no reference to
    // this function's variables and stays valid if it is still running when the time is up.
    EXPECT_TRUE(test::finishesWithin(std::chrono::seconds(20), [file, bomb, nothing] {
        *nothing = int(ImageIo::thumbnail(file, 256).isNull()) +
                   int(ImageIo::decodedThumbnail(file, 256).isNull()) +
                   int(ImageIo::decodedThumbnail(bomb, 256).isNull()) +
                   int(ImageIo::decode(file).isNull());
    }));
    // One for each of the four calls that gave a null image. The sum is stored after the last
    // call, so work that did not finish leaves 0.
    EXPECT_EQ(*nothing, 4);
}

TEST_F(ImageIoTest, AJpegClaimingMorePixelsThanEverDecodedIsRefusedFromItsHeader)
{
    // The frame header decides, as a PNG's does: a JPEG shrunk while it loads still has every
    // block of the claimed picture to decode. The largest camera photographs stay below the
    // limit; one row of blocks more is refused.
    const QByteArray small = ImageIo::encodeJpeg(patternImage(64, 48), 90, exifBlock(cameraExif()));
    ASSERT_FALSE(small.isEmpty());
    CopyRequest downscale;
    // One copy below is asked to shrink to 1,024 pixels and the other to keep the size, so neither
    // request gets round the limit.
    downscale.maxDimension = 1024;
    // The first size is close to the largest a 16-bit field can hold, about 4.29 billion pixels.
    // The second is 8 rows more than a square of 16,384, about 268.6 million pixels, and so lies
    // just above the limit.
    for (const QSize claimed : {QSize(65'500, 65'500), QSize(16'384, 16'392)}) {
        const QByteArray bomb = withClaimedSize(small, claimed);
        ASSERT_FALSE(bomb.isEmpty());
        const QString file = path(QStringLiteral("bomb-%1.jpg").arg(claimed.width()));
        ASSERT_TRUE(writeBytes(file, bomb));
        // What the header and the metadata say is still read: the organiser files it by date.
        const auto item = ImageIo::itemProperties(file);
        const auto metadata = ImageIo::metadataProperties(file);
        ASSERT_TRUE(item && metadata);
        EXPECT_EQ(item->values.value(key::pixelWidth), QVariant(qint64(claimed.width())));
        EXPECT_TRUE(dictionary(*metadata, key::exifDictionary).contains("DateTimeOriginal"));

        // Every road that decodes refuses it at once.
        auto refused = std::make_shared<std::atomic<int>>(0);
        EXPECT_TRUE(test::finishesWithin(std::chrono::seconds(20), [=] {
            *refused = int(ImageIo::thumbnail(file, 256).isNull()) +
                       int(ImageIo::decodedThumbnail(file, 256).isNull()) +
                       int(ImageIo::decodedThumbnail(bomb, 256).isNull()) +
                       int(ImageIo::decode(file).isNull()) + int(ImageIo::decode(bomb).isNull()) +
                       int(!decodeJpegGreyReduced(file, 512)) +
                       int(cannotDecode(encodePhotoCopy(bomb, nullptr, downscale))) +
                       int(cannotDecode(encodePhotoCopy(bomb, nullptr, {})));
        })) << claimed.width();
        // The lambda makes eight calls, and each refusal adds one: six calls that give no picture
        // and two copies that fail with cannotDecode.
        EXPECT_EQ(*refused, 8) << claimed.width();
    }
}

TEST_F(ImageIoTest, AnEmbeddedPreviewIsUsedOnlyWhenItShowsTheImage)
{
    // Editors that turn or crop the pixels often leave the old EXIF thumbnail behind.
    const struct {
        const char* name;
        QSize stored;
        std::optional<int> orientation;
        // The expected results allow for rounding to whole pixels. 1000 by 667 at a width of 160
        // is 106.7 high, stored as 107, and 1920 by 1200 at a height of 122 is 195.2 wide against
        // 196. For 1600 by 1200 a width of 160 needs a height of 120, so 108 shows that the pixels
        // were cropped.
        QSize preview;
        bool previewUsed;
    } cases[] = {
        {"consistent", {1600, 1200}, std::nullopt, {160, 120}, true},
        {"consistent, turned", {1920, 1200}, 6, {196, 122}, true},
        {"rounded to whole pixels", {1000, 667}, std::nullopt, {160, 107}, true},
        {"stale landscape preview of portrait pixels",
         {1200, 1920},
         std::nullopt,
         {196, 122},
         false},
        {"the same with the orientation turning it", {1200, 1920}, 6, {196, 122}, false},
        {"cropped since", {1600, 1200}, std::nullopt, {160, 108}, false},
    };
    for (const auto& c : cases) {
        ExifFields f = cameraExif();
        f.orientation = c.orientation;
        f.thumbnail = ExifThumbnail{c.preview, QColor(Qt::magenta)};
        const QString file = path(QString::fromLatin1(c.name) + ".jpg");
        ASSERT_TRUE(writeJpeg(file, patternImage(c.stored.width(), c.stored.height()), f));

        const QImage thumbnail = ImageIo::thumbnail(file, 64);
        ASSERT_FALSE(thumbnail.isNull()) << c.name;
        // The preview is one plain colour, so its centre pixel is enough to tell it from the
        // pattern, with some room for JPEG loss.
        const QColor centre = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
        const bool magenta = centre.red() > 200 && centre.green() < 60 && centre.blue() > 200;
        EXPECT_EQ(magenta, c.previewUsed) << c.name;
        // Upright either way: the displayed image's shape.
        const bool turned = c.orientation && *c.orientation >= 5;
        // Orientations 5 to 8 swap the sides, so 1200 by 1920 with orientation 6 is shown as 1920
        // by 1200.
        const QSize shown = turned ? c.stored.transposed() : c.stored;
        // Only which side is longer is compared, because the exact size depends on whether the
        // preview or the picture was used.
        EXPECT_EQ(thumbnail.width() > thumbnail.height(), shown.width() > shown.height()) << c.name;
    }
}

TEST_F(ImageIoTest, PathsAreNeverReadAsLoaderOptions)
{
    // The decoder library reads "name[options]" in file names; ours are opened as they are.
    const QString file = path(QStringLiteral("photo[shrink=8].jpg"));
    ASSERT_TRUE(writeJpeg(file, patternImage(64, 48)));
    // If the brackets were taken as an option, the name left would be that of no file here, and a
    // shrink by 8 would give 8 by 6.
    EXPECT_EQ(ImageIo::decode(file).size(), QSize(64, 48));
    EXPECT_EQ(ImageIo::decodedThumbnail(file, 32).size(), QSize(32, 24));
    EXPECT_EQ(ImageIo::properties(file)->values.value(key::pixelWidth), QVariant(qint64(64)));
}

TEST_F(ImageIoTest, ReadsEncodedDataLikeFiles)
{
    ExifFields f = cameraExif();
    // Orientation 8 swaps the sides, so a call that left out the turn would give 60 by 40 where 40
    // by 60 is expected below.
    f.orientation = 8;
    const QByteArray jpeg = ImageIo::encodeJpeg(patternImage(60, 40), 90, exifBlock(f));
    ASSERT_TRUE(writeBytes(path("a.jpg"), jpeg));
    const auto fromData = ImageIo::properties(jpeg);
    const auto fromFile = ImageIo::properties(path("a.jpg"));
    ASSERT_TRUE(fromData && fromFile);
    // The whole map is compared, so no key or value may depend on whether the picture came from a
    // file or from memory.
    EXPECT_EQ(fromData->values, fromFile->values);
    EXPECT_EQ(fromData->typeIdentifier, fromFile->typeIdentifier);
    EXPECT_EQ(ImageIo::decode(jpeg).size(), QSize(40, 60));
    EXPECT_EQ(ImageIo::decodedThumbnail(jpeg, 30).size(), QSize(20, 30));
}

TEST(ImageIoExtensions, KnowsCameraRawExtensions)
{
    // Capitals in CR2 show that the case of the extension does not matter.
    for (const char* ext : {"dng", "CR2", "cr3", "nef", "arw", "orf", "rw2", "raf", "raw"})
        EXPECT_TRUE(ImageIo::isCameraRawExtension(QString::fromLatin1(ext))) << ext;
    // A tif is not taken for a raw file, although a DNG is built on the same container, and
    // neither is a name without an extension.
    for (const char* ext : {"jpg", "heic", "png", "tif", ""})
        EXPECT_FALSE(ImageIo::isCameraRawExtension(QString::fromLatin1(ext))) << ext;
}

TEST_F(ImageIoTest, CallsRunSafelyOnManyThreadsAtOnce)
{
    ExifFields f = cameraExif();
    f.orientation = 6;
    // A default thumbnail is enough: it gives the file an embedded preview, so that path runs in
    // parallel as well.
    f.thumbnail = ExifThumbnail{};
    ASSERT_TRUE(writeJpeg(path("a.jpg"), patternImage(300, 200), f));
    ASSERT_TRUE(writeHeic(path("b.heic"), patternImage(128, 96), f, 50, 64));
    ASSERT_TRUE(writeDng(path("c.dng"), DngFields{64, 48, 1, "A", "B", QSize(32, 24)}));
    ASSERT_TRUE(writePng(path("d.png"), patternImage(50, 40, 1, true)));
    const QStringList files{path("a.jpg"), path("b.heic"), path("c.dng"), path("d.png")};

    // Returns the full properties but only the sizes of the images. The four files differ in size,
    // so a result that belongs to another file would show.
    auto work = [](const QString& file) {
        const auto p = ImageIo::properties(file);
        return std::make_tuple(p ? p->values : QVariantMap(), ImageIo::thumbnail(file, 48).size(),
                               ImageIo::decodedThumbnail(file, 40).size(),
                               ImageIo::decode(file).size());
    };
    QList<QString> jobs;
    // Six rounds over the four files make 24 jobs, with different formats next to each other so
    // that different decoders can run at the same time.
    for (int i = 0; i < 6; ++i)
        jobs += files;
    // blockingMapped returns when all jobs are done and keeps their order, so results[i] belongs
    // to jobs[i]. The expected value is then worked out again on this thread alone.
    const auto results = QtConcurrent::blockingMapped(jobs, work);
    for (qsizetype i = 0; i < jobs.size(); ++i)
        EXPECT_EQ(results[i], work(jobs[i])) << jobs[i].toStdString();
}
