/*
 * Reads two facts from the bytes of an ICC profile: its description text and the colour space of
 * its data. The description is found through the tag table after the fixed header and decoded from
 * either of two tag types, the older ASCII one or the multi-language one. Fields are read
 * big-endian through TiffBytes, and a missing field or a range outside the data gives no answer.
 */
#include "platform/icc_profile.h"

#include "platform/tiff_bytes.h"

namespace orvanta {

namespace {
constexpr qint64 kHeaderSize = 128;
constexpr std::uint32_t kMaxTags = 1024;

// The array of five takes only four-character literals plus their terminator. Going through
// uint8_t keeps a negative char from spreading its sign over the higher bytes.
std::uint32_t fourCC(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
}

std::optional<QString> nonEmpty(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}
} // namespace

std::optional<QString> iccProfileDescription(const QByteArray& profile)
{
    const TiffBytes bytes(profile, TiffBytes::Order::big);
    const auto tagCount = bytes.u32(kHeaderSize);
    if (!tagCount || *tagCount > kMaxTags)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *tagCount; ++i) {
        // The table follows the header and its 4-byte count, 12 bytes to an entry, so entry 2
        // starts at 128 + 4 + 24 = 156.
        const qint64 entry = kHeaderSize + 4 + qint64(i) * 12;
        const auto signature = bytes.u32(entry);
        const auto offset = bytes.u32(entry + 4);
        const auto size = bytes.u32(entry + 8);
        if (!signature || !offset || !size)
            return std::nullopt;
        if (*signature != fourCC("desc"))
            continue;
        // The offset is tested first so that the subtraction cannot go below zero; adding offset
        // and size is avoided.
        if (*offset > profile.size() || *size > profile.size() - *offset)
            return std::nullopt;
        const QByteArray tag = profile.mid(*offset, *size);
        const TiffBytes t(tag, TiffBytes::Order::big);
        const auto type = t.u32(0);
        if (type == fourCC("desc")) {
            const auto length = t.u32(8);
            // The length was read from bytes 8 to 11, so the tag has at least 12 bytes and the
            // subtraction stays at zero or above.
            if (!length || *length > std::uint32_t(tag.size() - 12))
                return std::nullopt;
            QByteArray ascii = tag.mid(12, *length);
            const qsizetype nul = ascii.indexOf('\0');
            if (nul >= 0)
                ascii.truncate(nul);
            return nonEmpty(QString::fromLatin1(ascii));
        }
        if (type == fourCC("mluc")) {
            const auto records = t.u32(8);
            const auto recordSize = t.u32(12);
            if (!records || !recordSize || *records == 0 || *recordSize < 12)
                return std::nullopt;
            // The first record; profiles list English first in practice.
            const auto length = t.u32(16 + 4);
            // Records start at byte 16 with language and country, then length and start; the start
            // counts from the beginning of the tag.
            const auto start = t.u32(16 + 8);
            if (!length || !start || *start > tag.size() || *length > tag.size() - *start)
                return std::nullopt;
            QString text;
            // UTF-16 units: a length of 7 reads three and drops the odd byte. The range check
            // above is what lets the reads be dereferenced untested.
            for (std::uint32_t k = 0; k + 1 < *length; k += 2)
                text.append(QChar(char16_t(*t.u16(*start + k))));
            const qsizetype nul = text.indexOf(QChar(u'\0'));
            if (nul >= 0)
                text.truncate(nul);
            return nonEmpty(text);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<IccColourSpace> iccProfileColourSpace(const QByteArray& profile)
{
    // The data colour space signature sits at byte 16 of the header.
    const auto signature = TiffBytes(profile, TiffBytes::Order::big).u32(16);
    // The signature needs only 20 bytes, but a profile shorter than its full header is turned
    // down.
    if (!signature || profile.size() < kHeaderSize)
        return std::nullopt;
    if (*signature == fourCC("RGB "))
        return IccColourSpace::rgb;
    if (*signature == fourCC("GRAY"))
        return IccColourSpace::grey;
    if (*signature == fourCC("CMYK"))
        return IccColourSpace::cmyk;
    return IccColourSpace::other;
}

} // namespace orvanta
