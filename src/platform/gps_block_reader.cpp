/*
 * Reads just the GPS position tags of a JPEG. The segments are walked to find the one EXIF block,
 * then its root directory leads to the GPS directory, whose latitude and longitude entries fill
 * the map. An absent result means the content could not be read or is left to the full reader,
 * while an empty map means no position tags were found. Both entry points share the walk and
 * differ in where bytes beyond the head come from.
 */
#include "platform/gps_block_reader.h"

#include "platform/exif_reader.h"
#include "platform/regular_file.h"
#include "platform/tiff_bytes.h"

#include <functional>

namespace orvanta {

namespace {

constexpr int kMaxEntries = 256; // more entries make the metadata library skip a directory
constexpr std::uint16_t kGpsPointerTag = 0x8825;
constexpr qsizetype kHeadBytes = 64 * 1024;

// Reads `length` bytes at `offset` of the content; fewer at its end.
using ReadAt = std::function<QByteArray(std::int64_t offset, qsizetype length)>;

// The position tags of an EXIF block (TIFF header onwards).
std::optional<QVariantMap> gpsTags(const QByteArray& tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    TiffBytes::Order order;
    if (tiff.startsWith(QByteArray("II*\0", 4)))
        order = TiffBytes::Order::little;
    else if (tiff.startsWith(QByteArray("MM\0*", 4)))
        order = TiffBytes::Order::big;
    else
        return std::nullopt;
    const TiffBytes bytes(tiff, order);

    // The entries of the directory at `offset`, when it lies wholly in the block.
    const auto directory = [&](std::uint32_t offset) -> std::optional<std::pair<qint64, int>> {
        const auto count = bytes.u16(offset);
        // A directory is a 2-byte count followed by 12-byte entries, so three entries at offset 8
        // need 8 + 2 + 36 = 46 bytes. The unchecked dereferences in the loops below rely on this
        // bound, and the 64-bit sum keeps a large offset from wrapping.
        if (!count || *count > kMaxEntries ||
            qint64(offset) + 2 + qint64(*count) * 12 > tiff.size())
            return std::nullopt;
        return std::pair<qint64, int>{qint64(offset) + 2, int(*count)};
    };

    const auto first = bytes.u32(4);
    const auto root = first ? directory(*first) : std::nullopt;
    if (!root)
        return std::nullopt;
    std::optional<std::uint32_t> gpsOffset;
    for (int i = 0; i < root->second; ++i) {
        const qint64 entry = root->first + qint64(i) * 12;
        if (*bytes.u16(entry) != kGpsPointerTag)
            continue;
        const std::uint16_t type = *bytes.u16(entry + 2);
        // The pointer must be a single LONG (4) or IFD (13) value. The loop goes on after a match
        // so that a second pointer is noticed and the block declined.
        if (gpsOffset || (type != 4 && type != 13) || *bytes.u32(entry + 4) != 1)
            return std::nullopt;
        gpsOffset = *bytes.u32(entry + 8);
    }
    QVariantMap tags;
    if (!gpsOffset)
        return tags;
    const auto gps = directory(*gpsOffset);
    if (!gps)
        return std::nullopt;
    for (int i = 0; i < gps->second; ++i) {
        const qint64 entry = gps->first + qint64(i) * 12;
        const std::uint16_t tag = *bytes.u16(entry);
        if (tag < 1 || tag > 4)
            continue;
        const std::uint16_t type = *bytes.u16(entry + 2);
        const QString key = tag == 1   ? QStringLiteral("LatitudeRef")
                            : tag == 2 ? QStringLiteral("Latitude")
                            : tag == 3 ? QStringLiteral("LongitudeRef")
                                       : QStringLiteral("Longitude");
        if (tags.contains(key))
            return std::nullopt;
        const QVariant value = bytes.entryValue(entry);
        if (tag == 1 || tag == 3) {
            // Only the plain letters: any other text is left to the full reader.
            static const QStringList letters{"N", "S", "E", "W"};
            if (type != 2 || !letters.contains(value.toString()))
                return std::nullopt;
            tags.insert(key, value);
        } else {
            // Coordinates come as RATIONAL (5) or SRATIONAL (10) parts: 48, 30 and 0 become 48.5.
            // The hemisphere letter stays under its own key and is not applied as a sign here.
            if (type != 5 && type != 10)
                return std::nullopt;
            const QVariant degrees = gpsDegrees(value);
            if (!degrees.isValid())
                return std::nullopt;
            tags.insert(key, degrees);
        }
    }
    return tags;
}

// Walks the segments up to the start of the scan, as the metadata library does, and reads the
// one EXIF block among them.
std::optional<QVariantMap> readGps(std::int64_t size, const QByteArray& head, const ReadAt& readAt)
{
    const auto at = [&](std::int64_t offset, qsizetype length) -> QByteArray {
        // A range wholly inside the head costs no further read; one that crosses its end is
        // fetched whole through readAt.
        if (offset >= 0 && offset + length <= head.size())
            return head.mid(offset, length);
        return readAt(offset, length);
    };
    if (!head.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return std::nullopt;
    std::int64_t position = 2;
    std::optional<QByteArray> exif;
    while (true) {
        const QByteArray header = at(position, 4);
        // An end marker closing a file can leave only two bytes to read, so all four are demanded
        // only after the test for it.
        if (header.size() < 2 || static_cast<unsigned char>(header[0]) != 0xFF)
            return std::nullopt;
        const auto marker = static_cast<unsigned char>(header[1]);
        if (marker == 0xDA || marker == 0xD9) // start of scan, end of image
            break;
        // Fill bytes (0xFF), TEM, SOI and the restart markers carry no length, so there would be
        // nothing to step over them by.
        if (header.size() < 4 || marker == 0xFF || marker == 0x01 || marker == 0xD8 ||
            (marker >= 0xD0 && marker <= 0xD7))
            return std::nullopt;
        const int length =
            static_cast<unsigned char>(header[2]) << 8 | static_cast<unsigned char>(header[3]);
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // ends at 20. Refusing lengths under 2 also means the walk moves forward each time.
        const std::int64_t end = position + 2 + length;
        if (length < 2 || end > size)
            return std::nullopt;
        if (marker == 0xE1 && length >= 8 && at(position + 4, 6) == QByteArray("Exif\0\0", 6)) {
            if (exif)
                return std::nullopt; // which one counts is the full reader's business
            // The length field and the prefix take 8 of the counted bytes, so the TIFF data starts
            // 10 bytes after the marker does.
            exif = at(position + 10, length - 8);
            if (exif->size() != length - 8)
                return std::nullopt;
        }
        position = end;
    }
    if (!exif)
        return QVariantMap{};
    return gpsTags(*exif);
}

} // namespace

std::optional<QVariantMap> readJpegGpsBlock(const QString& path)
{
    const std::optional<RegularFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    const std::int64_t size = file->size();
    const QByteArray head = file->readAt(0, kHeadBytes);
    return readGps(size, head, [&](std::int64_t offset, qsizetype length) {
        return file->readAt(offset, length);
    });
}

std::optional<QVariantMap> readJpegGpsBlock(const QByteArray& data)
{
    // The head is the whole content here, so nothing more can be fetched and a read crossing its
    // end comes back empty.
    return readGps(data.size(), data, [](std::int64_t, qsizetype) { return QByteArray(); });
}

} // namespace orvanta
