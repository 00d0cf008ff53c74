/*
 * Builds TIFF directories in memory and turns them into bytes. The TiffIfd methods encode values
 * into entries, and nothing gets an offset until serialize lays out a directory, its values, its
 * child directories and then the next directory in the chain. Offsets are absolute, so each
 * directory is told the position at which it will stand.
 */
#include "support/tiff_builder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvanta::test {

namespace {

// A fraction close to `value` with a denominator that keeps both parts in 32 bits.
std::pair<std::int64_t, std::int64_t> fraction(double value, bool isSigned)
{
    const double limit = isSigned ? 2147483647.0 : 4294967295.0;
    std::int64_t den = 1000000;
    // The denominator shrinks until the numerator fits: an unsigned 5000 would need 5000000000
    // over 1000000, so 100000 is used, and reducing gives 5000/1. A value of 2.8 becomes 14/5.
    while (den > 1 && std::fabs(value) * double(den) > limit)
        den /= 10;
    std::int64_t num = std::llround(value * double(den));
    // For zero the gcd is the denominator itself, which gives 0/1.
    const std::int64_t g = std::gcd(num < 0 ? -num : num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return {num, den};
}

} // namespace

// Adding a tag that is already there replaces its entry, so a directory never holds a tag twice.
void TiffIfd::add(Entry entry)
{
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.tag == entry.tag; }),
                   entries_.end());
    entries_.append(std::move(entry));
}

void TiffIfd::ascii(std::uint16_t tag, const QString& text)
{
    QByteArray data = text.toUtf8();
    // The closing zero is part of the count: "ABC" has count 4 and still fits inside the entry.
    data.append('\0');
    add({tag, asciiType, std::uint32_t(data.size()), data, nullptr, {}});
}

void TiffIfd::bytes(std::uint16_t tag, const QList<int>& values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(v & 0xFF));
    add({tag, byteType, std::uint32_t(values.size()), data, nullptr, {}});
}

void TiffIfd::shorts(std::uint16_t tag, const QList<int>& values)
{
    QByteArray data;
    for (int v : values)
        putU16(data, std::uint32_t(v));
    add({tag, shortType, std::uint32_t(values.size()), data, nullptr, {}});
}

void TiffIfd::longs(std::uint16_t tag, const QList<std::uint32_t>& values)
{
    QByteArray data;
    for (std::uint32_t v : values)
        putU32(data, v);
    add({tag, longType, std::uint32_t(values.size()), data, nullptr, {}});
}

void TiffIfd::rationals(std::uint16_t tag, const QList<double>& values)
{
    QByteArray data;
    for (double v : values) {
        const auto [num, den] = fraction(v, false);
        putU32(data, std::uint32_t(num));
        putU32(data, std::uint32_t(den));
    }
    add({tag, rationalType, std::uint32_t(values.size()), data, nullptr, {}});
}

void TiffIfd::srationals(std::uint16_t tag, const QList<double>& values)
{
    QByteArray data;
    for (double v : values) {
        const auto [num, den] = fraction(v, true);
        // The cast through int32 keeps the sign as two's complement: -0.5 is -1/2, and its
        // numerator is written as 0xFFFFFFFF.
        putU32(data, std::uint32_t(std::int32_t(num)));
        putU32(data, std::uint32_t(std::int32_t(den)));
    }
    add({tag, srationalType, std::uint32_t(values.size()), data, nullptr, {}});
}

void TiffIfd::undefined(std::uint16_t tag, const QByteArray& data)
{
    add({tag, undefinedType, std::uint32_t(data.size()), data, nullptr, {}});
}

void TiffIfd::subIfd(std::uint16_t tag, std::shared_ptr<TiffIfd> ifd)
{
    // The four zero bytes only hold the place; serialize writes the child's offset instead.
    add({tag, longType, 1, QByteArray(4, '\0'), std::move(ifd), {}});
}

// A lengthTag of 0 leaves out the length entry. Empty data gets no offset, so its entry keeps the
// four zeros.
void TiffIfd::blob(std::uint16_t offsetTag, std::uint16_t lengthTag, const QByteArray& data)
{
    add({offsetTag, longType, 1, QByteArray(4, '\0'), nullptr, data});
    if (lengthTag > 0)
        longs(lengthTag, {std::uint32_t(data.size())});
}

class TiffWriterAccess {
public:
    static QByteArray serialize(const TiffIfd& ifd, std::uint32_t base)
    {
        auto entries = ifd.entries_;
        // TIFF wants entries in ascending tag order. The sort works on a copy, so the caller's
        // directory keeps its own order.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.tag < b.tag; });
        // Two bytes of count, twelve per entry and four for the next offset: three entries take 42
        // bytes, so with base 8 the data starts at 50.
        const std::uint32_t ifdSize = 2 + 12 * std::uint32_t(entries.size()) + 4;
        const std::uint32_t dataStart = base + ifdSize;
        QByteArray data;
        auto place = [&](const QByteArray& bytes) {
            const std::uint32_t offset = dataStart + std::uint32_t(data.size());
            data.append(bytes);
            // Padding to an even length keeps the following offsets even, as TIFF asks, provided
            // base is even.
            if (data.size() % 2)
                data.append('\0');
            return offset;
        };
        QList<std::uint32_t> values(entries.size(), 0);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            if (!e.blob.isEmpty())
                values[i] = place(e.blob);
            else if (!e.child && e.data.size() > 4)
                values[i] = place(e.data);
        }
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries[i].child) {
                // The offset is taken before the child is appended, and is also the child's base,
                // so offsets inside the child are absolute too.
                const std::uint32_t offset = dataStart + std::uint32_t(data.size());
                values[i] = offset;
                data.append(serialize(*entries[i].child, offset));
            }
        }
        std::uint32_t nextOffset = 0;
        if (ifd.next_) {
            nextOffset = dataStart + std::uint32_t(data.size());
            data.append(serialize(*ifd.next_, nextOffset));
        }
        QByteArray out;
        putU16(out, std::uint32_t(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            putU16(out, e.tag);
            putU16(out, e.type);
            putU32(out, e.count);
            // This must pick the same entries that were given an offset above; otherwise a zero
            // from `values` would be written as one.
            if (e.child || !e.blob.isEmpty() || e.data.size() > 4) {
                putU32(out, values[i]);
            } else {
                // Short values sit at the front of the four-byte field: a single byte 1 is stored
                // as 01 00 00 00.
                QByteArray inline4 = e.data;
                inline4.append(QByteArray(4 - inline4.size(), '\0'));
                out.append(inline4);
            }
        }
        putU32(out, nextOffset);
        out.append(data);
        return out;
    }
};

QByteArray TiffWriter::write(const TiffIfd& root)
{
    // The length is passed because the literal contains a zero byte, at which a plain C string
    // would end. The header is 8 bytes long, hence the 8 as both first offset and base.
    QByteArray out("MM\0*", 4);
    putU32(out, 8);
    out.append(TiffWriterAccess::serialize(root, 8));
    return out;
}

// Writes no header; the caller must put the result exactly `base` bytes from the point its offsets
// count from.
QByteArray TiffWriter::writeIfdAt(const TiffIfd& ifd, std::uint32_t base)
{
    return TiffWriterAccess::serialize(ifd, base);
}

} // namespace orvanta::test
