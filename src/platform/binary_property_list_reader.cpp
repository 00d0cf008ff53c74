// The binary property-list reader ("bplist00"). Its files come from the data folder, where
// anything may have been put, so it reads them in time and memory linear in their size: every
// object may be referenced once at most (the writer never shares objects; with shared
// references a few hundred bytes stand for an exponentially large tree), nesting ends at 256
// levels, the object count is bounded by the bytes that hold the objects, texts (keys and
// values) hold no NUL, and dates are whole seconds in 32 bits, as the writer keeps them.
// Anything else is not a property list this program reads.
#include "platform/property_list.h"

#include "common/reference_date.h"

#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace orvanta {

namespace {

constexpr int kMaxDepth = 256;       // as the writer allows
constexpr qsizetype kHeaderSize = 8; // "bplist00"
constexpr qsizetype kTrailerSize = 32;

class BinaryReader {
public:
    explicit BinaryReader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const std::uint8_t*>(bytes.data()))
        , m_size(std::uint64_t(bytes.size()))
    {
    }

    std::optional<PropertyListValue> read()
    {
        if (!readTrailer())
            return std::nullopt;
        m_used.assign(m_count, false);
        PropertyListValue root;
        if (!readObject(m_top, 0, root))
            return std::nullopt;
        return root;
    }

private:
    std::uint64_t bigEndian(std::uint64_t at, int width) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | m_data[at + std::uint64_t(i)];
        return value;
    }

    bool readTrailer()
    {
        if (m_size < std::uint64_t(kHeaderSize + 1 + kTrailerSize) ||
            std::memcmp(m_data, "bplist00", kHeaderSize) != 0)
            return false;
        const std::uint64_t trailer = m_size - kTrailerSize;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        m_count = bigEndian(trailer + 8, 8);
        m_top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return false;
        // Every object takes at least one byte between the header and the offset table, and
        // the table holds one offset per object before the trailer.
        if (m_tableOffset < std::uint64_t(kHeaderSize) || m_tableOffset > trailer || m_count == 0 ||
            m_count > m_tableOffset - kHeaderSize ||
            m_count > (trailer - m_tableOffset) / std::uint64_t(m_offsetSize) || m_top >= m_count)
            return false;
        return true;
    }

    // Where object `index` starts; nothing when outside the objects' bytes.
    std::optional<std::uint64_t> offsetOf(std::uint64_t index) const
    {
        const std::uint64_t offset =
            bigEndian(m_tableOffset + index * std::uint64_t(m_offsetSize), m_offsetSize);
        if (offset < std::uint64_t(kHeaderSize) || offset >= m_tableOffset)
            return std::nullopt;
        return offset;
    }

    // Whether `length` bytes from `at` lie within the objects' bytes.
    bool fits(std::uint64_t at, std::uint64_t length) const
    {
        return at <= m_tableOffset && length <= m_tableOffset - at;
    }

    // The count of a marker: its low nibble, or after 0xF an integer object that follows it.
    bool readCount(std::uint8_t marker, std::uint64_t& at, std::uint64_t& count) const
    {
        count = marker & 0x0f;
        if (count != 0x0f)
            return true;
        if (!fits(at, 1))
            return false;
        const std::uint8_t intMarker = m_data[at];
        const int width = 1 << (intMarker & 0x0f);
        if ((intMarker & 0xf0) != 0x10 || width > 8 || !fits(at + 1, std::uint64_t(width)))
            return false;
        count = bigEndian(at + 1, width);
        at += 1 + std::uint64_t(width);
        return true;
    }

    // Marks an object as read; false when it was read before (a shared reference) or does not
    // exist.
    bool take(std::uint64_t index)
    {
        if (index >= m_count || m_used[index])
            return false;
        m_used[index] = true;
        return true;
    }

    bool readText(std::uint8_t marker, std::uint64_t at, QString& out) const
    {
        std::uint64_t count = 0;
        if (!readCount(marker, at, count))
            return false;
        if ((marker & 0xf0) == 0x50) {
            if (!fits(at, count))
                return false;
            out = QString::fromLatin1(reinterpret_cast<const char*>(m_data + at), qsizetype(count));
            return true;
        }
        if (count > m_tableOffset / 2 || !fits(at, count * 2))
            return false;
        out.resize(qsizetype(count));
        char16_t* units = reinterpret_cast<char16_t*>(out.data());
        for (std::uint64_t i = 0; i < count; ++i)
            units[i] = char16_t(bigEndian(at + 2 * i, 2));
        return true;
    }

    bool readKey(std::uint64_t index, QString& out)
    {
        if (!take(index))
            return false;
        const auto offset = offsetOf(index);
        if (!offset)
            return false;
        const std::uint8_t marker = m_data[*offset];
        if ((marker & 0xf0) != 0x50 && (marker & 0xf0) != 0x60)
            return false;
        return readText(marker, *offset + 1, out) && !out.contains(QChar(0));
    }

    bool readObject(std::uint64_t index, int depth, PropertyListValue& out)
    {
        if (depth > kMaxDepth || !take(index))
            return false;
        const auto offset = offsetOf(index);
        if (!offset)
            return false;
        const std::uint8_t marker = m_data[*offset];
        std::uint64_t at = *offset + 1;
        switch (marker & 0xf0) {
        case 0x00:
            if (marker != 0x08 && marker != 0x09)
                return false; // null and fill have no value here
            out = PropertyListValue(marker == 0x09);
            return true;
        case 0x10: {
            const int width = 1 << (marker & 0x0f);
            if (width > 16 || !fits(at, std::uint64_t(width)))
                return false;
            // Integers are kept as 64-bit two's complement; a 16-byte one must fit in 64 bits.
            if (width == 16) {
                if (bigEndian(at, 8) != 0)
                    return false;
                at += 8;
            }
            out = PropertyListValue(std::int64_t(bigEndian(at, std::min(width, 8))));
            return true;
        }
        case 0x20: {
            if (marker == 0x22 && fits(at, 4)) {
                out = PropertyListValue(
                    double(std::bit_cast<float>(std::uint32_t(bigEndian(at, 4)))));
                return true;
            }
            if (marker == 0x23 && fits(at, 8)) {
                out = PropertyListValue(std::bit_cast<double>(bigEndian(at, 8)));
                return true;
            }
            return false;
        }
        case 0x30: {
            if (marker != 0x33 || !fits(at, 8))
                return false;
            // Whole seconds in 32 bits, as the XML form is read and as a list is written: a date
            // beyond them would read here and never be written again.
            const double seconds = std::bit_cast<double>(bigEndian(at, 8));
            if (!(seconds >= double(std::numeric_limits<std::int32_t>::min()) &&
                  seconds < double(std::numeric_limits<std::int32_t>::max())))
                return false;
            QDateTime date = dateFromReferenceSeconds(seconds);
            if (!date.isValid())
                return false;
            out = PropertyListValue(std::move(date));
            return true;
        }
        case 0x40: {
            std::uint64_t count = 0;
            if (!readCount(marker, at, count) || !fits(at, count))
                return false;
            out = PropertyListValue(
                QByteArray(reinterpret_cast<const char*>(m_data + at), qsizetype(count)));
            return true;
        }
        case 0x50:
        case 0x60: {
            // A text with NUL cannot be written again (nor read from the XML form).
            QString text;
            if (!readText(marker, at, text) || text.contains(QChar(0)))
                return false;
            out = PropertyListValue(std::move(text));
            return true;
        }
        case 0xa0: {
            std::uint64_t count = 0;
            if (!readCount(marker, at, count) || count > m_count ||
                !fits(at, count * std::uint64_t(m_refSize)))
                return false;
            PropertyListValue::Array items(count);
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint64_t ref = bigEndian(at + i * std::uint64_t(m_refSize), m_refSize);
                if (!readObject(ref, depth + 1, items[i]))
                    return false;
            }
            out = PropertyListValue(std::move(items));
            return true;
        }
        case 0xd0: {
            std::uint64_t count = 0;
            if (!readCount(marker, at, count) || count > m_count / 2 ||
                !fits(at, count * 2 * std::uint64_t(m_refSize)))
                return false;
            PropertyListValue::Dictionary entries(count);
            const std::uint64_t values = at + count * std::uint64_t(m_refSize);
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint64_t key = bigEndian(at + i * std::uint64_t(m_refSize), m_refSize);
                const std::uint64_t value =
                    bigEndian(values + i * std::uint64_t(m_refSize), m_refSize);
                if (!readKey(key, entries[i].first) ||
                    !readObject(value, depth + 1, entries[i].second))
                    return false;
            }
            out = PropertyListValue(std::move(entries));
            return true;
        }
        default:
            return false; // identifiers, sets and unknown kinds have no value here
        }
    }

    const std::uint8_t* m_data;
    std::uint64_t m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_tableOffset = 0;
    std::vector<bool> m_used;
};

} // namespace

std::optional<PropertyListValue> readBinaryPropertyList(QByteArrayView bytes)
{
    return BinaryReader(bytes).read();
}

} // namespace orvanta
