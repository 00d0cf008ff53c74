/*
 * Walks the marker segments of a JPEG file from its start to its scan, collecting the frame size
 * and a few EXIF values on the way. The walk asks a growing buffer for each range before looking
 * at it, so the file is read only as far as the segments lead. The first EXIF block is handed to a
 * small TIFF reader that fills the same facts. A broken marker structure gives up the whole
 * result, whereas a broken EXIF block only leaves its facts unset.
 */
#include "platform/jpeg_header.h"

#include "platform/regular_file.h"
#include "platform/tiff_bytes.h"

#include <algorithm>

namespace orvanta {

namespace {

constexpr qsizetype kFirstRead = 64 * 1024;
// Markers before the scan are few and short; a file that claims more is not read this way.
constexpr qint64 kMaxHeaderBytes = 4 * 1024 * 1024;

// Bytes of the file as far as they have been read, read further on demand.
class HeadReader {
public:
    explicit HeadReader(const RegularFile& file)
        : m_file(file)
        , m_bytes(file.readAt(0, kFirstRead))
        , m_atEnd(m_bytes.size() < kFirstRead)
    {
    }

    // True when [offset, offset + length) can be had.
    bool reach(qint64 offset, qint64 length)
    {
        // The cap also bounds the memory a file can claim, since the buffer keeps everything read
        // so far.
        if (offset < 0 || length < 0 || offset + length > kMaxHeaderBytes)
            return false;
        const qint64 end = offset + length;
        if (end <= m_bytes.size())
            return true;
        if (m_atEnd)
            return false;
        // Reads at least 64 KiB at a time, so that small steps do not each cost a read: with 65536
        // bytes held and 65546 needed, it asks for 65536 more, not 10. A short read is taken as
        // the end of the file, and no further read is tried.
        const qsizetype wanted = qsizetype(std::max<qint64>(end - m_bytes.size(), kFirstRead));
        const QByteArray more = m_file.readAt(m_bytes.size(), wanted);
        m_atEnd = more.size() < wanted;
        m_bytes.append(more);
        return end <= m_bytes.size();
    }
    // Unchecked, as is u16 below: a successful reach over the same bytes must come first.
    unsigned char at(qint64 offset) const { return static_cast<unsigned char>(m_bytes[offset]); }
    int u16(qint64 offset) const { return at(offset) << 8 | at(offset + 1); }
    QByteArray mid(qint64 offset, qint64 length) const { return m_bytes.mid(offset, length); }

private:
    // Only a reference, so the file must outlive the reader.
    const RegularFile& m_file;
    QByteArray m_bytes;
    // Must stay declared after m_bytes, whose size the constructor uses to set it.
    bool m_atEnd = false;
};

bool isFrameHeader(int marker)
{
    // The three values left out lie in the same range but are not frames: C4 defines Huffman
    // tables, C8 is reserved and CC sets arithmetic coding.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The entry of `tag` in the IFD at `ifd`, as an offset of its 12 bytes.
std::optional<qint64> findEntry(const TiffBytes& tiff, qint64 ifd, std::uint16_t tag)
{
    const auto count = tiff.u16(ifd);
    if (!count)
        return std::nullopt;
    for (int i = 0; i < *count; ++i) {
        // Entries follow a two-byte count: in an IFD at 8, the third one (i = 2) is at 8 + 2 + 24
        // = 34.
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        const auto entryTag = tiff.u16(entry);
        if (!entryTag)
            return std::nullopt;
        if (*entryTag == tag)
            return entry;
    }
    return std::nullopt;
}

void readExifBlock(const QByteArray& block, JpegHeaderFacts& facts)
{
    if (block.size() < 8)
        return;
    TiffBytes::Order order;
    if (block.startsWith("II*\0"))
        order = TiffBytes::Order::little;
    else if (block.startsWith(QByteArray("MM\0*", 4)))
        order = TiffBytes::Order::big;
    else
        return;
    const TiffBytes tiff(block, order);
    const auto ifd0 = tiff.u32(4);
    if (!ifd0)
        return;
    // Orientation is taken before the Exif IFD is looked for, so it survives when that IFD is
    // missing or malformed. Its range is not checked here.
    if (const auto entry = findEntry(tiff, *ifd0, 0x0112)) {
        const QVariant value = tiff.entryValue(*entry);
        if (value.typeId() == QMetaType::LongLong)
            facts.orientation = value.toLongLong();
    }
    const auto pointer = findEntry(tiff, *ifd0, 0x8769);
    if (!pointer)
        return;
    // One offset, of type LONG or IFD.
    const auto type = tiff.u16(*pointer + 2);
    const auto count = tiff.u32(*pointer + 4);
    const auto exifIfd = tiff.u32(*pointer + 8);
    // A count that could not be read also compares unequal to 1, so it ends here too.
    if (!type || (*type != 4 && *type != 13) || count != 1u || !exifIfd)
        return;
    if (const auto entry = findEntry(tiff, *exifIfd, 0x9003))
        facts.dateTimeOriginal = tiff.entryValue(*entry);
    if (const auto entry = findEntry(tiff, *exifIfd, 0x927C)) {
        const QVariant note = tiff.entryValue(*entry);
        if (note.typeId() == QMetaType::QByteArray)
            facts.makerNote = note.toByteArray();
    }
}

} // namespace

std::optional<JpegHeaderFacts> readJpegHeader(const RegularFile& file)
{
    HeadReader head(file);
    if (!head.reach(0, 2) || head.at(0) != 0xFF || head.at(1) != 0xD8)
        return std::nullopt;
    JpegHeaderFacts facts;
    bool exifSeen = false;
    qint64 pos = 2;
    while (true) {
        // At each turn pos stands on the 0xFF that opens a marker.
        if (!head.reach(pos, 2) || head.at(pos) != 0xFF)
            return std::nullopt;
        // Fill bytes may stand before a marker.
        while (head.at(pos + 1) == 0xFF) {
            ++pos;
            if (!head.reach(pos, 2))
                return std::nullopt;
        }
        const int marker = head.at(pos + 1);
        // These markers have no length field, so only their two bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xD8 || marker == 0x00)
            return std::nullopt;
        if (!head.reach(pos + 2, 2))
            return std::nullopt;
        const int length = head.u16(pos + 2);
        // The length counts its own two bytes, so less than 2 is malformed. Having the whole
        // segment in the buffer here is what lets the code below index it freely.
        if (length < 2 || !head.reach(pos + 2, length))
            return std::nullopt;
        if (marker == 0xDA)
            break;
        const qint64 payload = pos + 4;
        if (isFrameHeader(marker) && facts.pixelSize.isEmpty()) {
            // Two length bytes, one of sample precision, then height and width of two each make 7;
            // the component count is the eighth.
            if (length < 7)
                return std::nullopt;
            const int height = head.u16(payload + 1);
            const int width = head.u16(payload + 3);
            if (width == 0 || height == 0)
                return std::nullopt;
            facts.pixelSize = QSize(width, height);
            if (length >= 8)
                facts.components = head.at(payload + 5);
        } else if (marker == 0xE1 && !exifSeen && length >= 8 &&
                   head.mid(payload, 6) == QByteArray("Exif\0\0", 6)) {
            // Set before parsing, so a later block never replaces the first, even if that one
            // proves unreadable.
            exifSeen = true;
            // A length of 100 leaves 92 bytes of TIFF data, after the two length bytes and the six
            // of the Exif mark.
            readExifBlock(head.mid(payload + 6, length - 8), facts);
        }
        pos += 2 + length;
    }
    if (facts.pixelSize.isEmpty())
        return std::nullopt;
    return facts;
}

} // namespace orvanta
