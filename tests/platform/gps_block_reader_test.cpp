/*
 * Compares the quick reader of a JPEG's GPS block with the full EXIF reader. Small TIFF blocks are
 * built byte by byte, wrapped in an APP1 segment and put into an encoded JPEG, and each case is
 * then written to a file and read by both. The quick reader either gives no value, which leaves
 * the file to the full one, or gives exactly the position tags the full one finds. A map with
 * fewer than four tags is therefore a sure answer that there is no usable position.
 */
#include "platform/gps_block_reader.h"

#include "platform/exif_reader.h"
#include "platform/image_io.h"
#include "support/fixtures.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

namespace orvanta {
namespace {

// A hand-made EXIF block: IFD0 with only the GPS pointer, then the GPS directory. Each entry is
// (tag, type, count, value bytes); values over four bytes go after the directory.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    QByteArray value;
};

// Writes numbers in the byte order chosen at construction. The values of an Entry are copied into
// the block as they are, so numbers in them must come from a writer of the same order.
class TiffWriter {
public:
    explicit TiffWriter(bool little)
        : m_little(little)
    {
    }
    QByteArray u16(std::uint16_t v) const
    {
        QByteArray b(2, '\0');
        m_little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }
    QByteArray u32(std::uint32_t v) const
    {
        QByteArray b(4, '\0');
        m_little ? qToLittleEndian(v, b.data()) : qToBigEndian(v, b.data());
        return b;
    }
    // Each pair is a numerator and a denominator of 32 bits. The latitude {33, 1}, {51, 1}, {2448,
    // 100} used below means 33 degrees, 51 minutes and 24.48 seconds, and takes 24 bytes.
    QByteArray
    rationals(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values) const
    {
        QByteArray b;
        for (const auto& [n, d] : values)
            b += u32(n) + u32(d);
        return b;
    }
    // gpsPointer: where IFD0 says the GPS directory is (0: right after IFD0).
    QByteArray block(const QList<Entry>& gps, std::uint32_t gpsPointer = 0) const
    {
        QByteArray out = m_little ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
        out += u32(8);
        // Header 8, entry count 2, one entry of 12 and the offset of the next directory 4: the GPS
        // directory starts at 26, counted from the byte-order mark.
        const std::uint32_t gpsAt = 8 + 2 + 12 + 4;
        // A gpsPointer from the caller changes only what IFD0 says. The directory is still written
        // at 26, so 60,000 points past the end of the small file.
        out += u16(1) + u16(0x8825) + u16(4) + u32(1) + u32(gpsPointer ? gpsPointer : gpsAt);
        out += u32(0);
        QByteArray data;
        // With four entries the data starts at 26 + 2 + 48 + 4 = 80, so the latitude of southWest
        // lies at 80 and its longitude at 104.
        const std::uint32_t dataAt = gpsAt + 2 + 12 * std::uint32_t(gps.size()) + 4;
        out += u16(std::uint16_t(gps.size()));
        for (const Entry& e : gps) {
            out += u16(e.tag) + u16(e.type) + u32(e.count);
            // A value of up to four bytes stands in the entry itself, at its start and filled up
            // with zeros; a longer one is replaced by its offset.
            if (e.value.size() <= 4) {
                out += e.value + QByteArray(4 - e.value.size(), '\0');
            } else {
                out += u32(dataAt + std::uint32_t(data.size()));
                data += e.value;
            }
        }
        // The zero says that no directory follows. It has to come before the data, because dataAt
        // counts its four bytes.
        return out + u32(0) + data;
    }

private:
    bool m_little;
};

QByteArray app1(const QByteArray& exif)
{
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
    // The segment length counts its own two bytes but not the marker, and is big-endian whatever
    // the order of the block inside. The payload must stay below 64 KB to fit.
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

// A small JPEG with `segments` put right after its start marker.
QByteArray jpegWith(const QByteArray& segments)
{
    QByteArray jpeg = ImageIo::encodeJpeg(test::patternImage(16, 12), 80);
    jpeg.insert(2, segments);
    return jpeg;
}

QByteArray pngBytes()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    test::patternImage(8, 8).save(&buffer, "PNG");
    return png;
}

// Drops what else the full reader finds, such as an altitude, so that the two maps can be compared
// as a whole.
QVariantMap positionTags(const QVariantMap& gps)
{
    QVariantMap tags;
    for (const char* key : {"Latitude", "LatitudeRef", "Longitude", "LongitudeRef"})
        if (gps.contains(key))
            tags.insert(key, gps.value(key));
    return tags;
}

TEST(GpsBlockReader, AgreesWithTheFullReaderOrLeavesTheFileToIt)
{
    const TiffWriter le(true), be(false);
    // Two bytes are the letter and its terminating zero, which matches the count of 2 in the
    // entries.
    const auto ascii = [](const char* text) { return QByteArray(text, 2); };
    const QList<Entry> southWest = {
        {1, 2, 2, ascii("S")},
        {2, 5, 3, le.rationals({{33, 1}, {51, 1}, {2448, 100}})},
        {3, 2, 2, ascii("W")},
        {4, 5, 3, le.rationals({{151, 1}, {12, 1}, {5508, 100}})},
    };
    test::ExifFields fields;
    fields.gps = test::GpsFix{48.8584, "N", 2.2945, "E"};
    const QByteArray jpegExif = test::exifBlock(fields);

    const struct {
        const char* name;
        QByteArray bytes;
        bool sure;
        bool located; // when sure
    } cases[] = {
        {"camera block, big-endian, N/E", jpegWith(app1(jpegExif)), true, true},
        {"little-endian, S/W", jpegWith(app1(le.block(southWest))), true, true},
        {"degrees and minutes only",
         jpegWith(app1(le.block({{1, 2, 2, ascii("N")},
                                 {2, 5, 2, le.rationals({{10, 1}, {30, 1}})},
                                 {3, 2, 2, ascii("E")},
                                 {4, 10, 1, le.rationals({{7, 2}})}}))),
         true, true},
        {"EXIF without GPS", jpegWith(app1(test::exifBlock(test::cameraExif()))), true, false},
        {"no EXIF at all", jpegWith({}), true, false},
        {"longitude missing",
         jpegWith(app1(be.block({{1, 2, 2, ascii("N")}, {2, 5, 1, be.rationals({{45, 1}})}}))),
         true, false},
        {"two EXIF blocks", jpegWith(app1(le.block(southWest)) + app1(jpegExif)), false, true},
        {"zero denominator",
         jpegWith(app1(be.block({{1, 2, 2, ascii("N")},
                                 {2, 5, 3, be.rationals({{1, 0}, {2, 1}, {3, 1}})},
                                 {3, 2, 2, ascii("E")},
                                 {4, 5, 1, be.rationals({{9, 1}})}}))),
         false, false},
        {"reference as a byte",
         jpegWith(app1(be.block({{1, 1, 1, QByteArray("N")},
                                 {2, 5, 1, be.rationals({{45, 1}})},
                                 {3, 2, 2, ascii("E")},
                                 {4, 5, 1, be.rationals({{9, 1}})}}))),
         false, false},
        {"GPS directory out of bounds", jpegWith(app1(le.block(southWest, 60'000))), false, false},
        {"segment longer than the file", jpegWith(app1(jpegExif)).left(120), false, false},
        {"PNG", pngBytes(), false, false},
        {"garbage after the start marker", test::corruptJpegBytes(), false, false},
    };

    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".jpg");
        ASSERT_TRUE(test::writeBytes(path, c.bytes));
        const std::optional<QVariantMap> fast = readJpegGpsBlock(path);
        EXPECT_EQ(fast.has_value(), c.sure);
        const std::optional<ExifReading> full = readExif(path);
        // A file the full reader cannot read counts as having no tags, so a sure answer for it
        // would have to be empty too.
        const QVariantMap fullTags = full ? positionTags(full->gps) : QVariantMap();
        if (fast) {
            EXPECT_EQ(*fast, fullTags); // the same values, bit for bit
            EXPECT_EQ(fast->size() == 4, c.located);
        }
        // The overload for bytes in memory must give the same answer as the one for a path,
        // including no answer.
        EXPECT_EQ(readJpegGpsBlock(c.bytes), fast);
    }
}

} // namespace
} // namespace orvanta
