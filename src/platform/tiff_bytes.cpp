/*
 * Decodes one directory entry of a TIFF buffer into a QVariant. entryValue() reads type and count,
 * works out how many bytes the values take and where they lie, and fetches that range once before
 * decoding. The integer readers and the range fetch all go through bytes(), which holds the bounds
 * check, and the byte order set at construction is applied in u16() and u32().
 */
#include "platform/tiff_bytes.h"

#include <QVariantList>

#include <bit>
#include <cstring>
#include <limits>

namespace orvanta {

namespace {
// Sizes of one value of each TIFF field type, 0 for types we do not read.
int typeSize(std::uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1; // byte, ascii, sbyte, undefined
    case 3:
    case 8:
        return 2; // short, sshort
    case 4:
    case 9:
    case 11:
        return 4; // long, slong, float
    case 5:
    case 10:
    case 12:
        return 8; // rational, srational, double
    default:
        return 0;
    }
}

// Bounds the list and the byte total before anything is reserved: at 8 bytes a value, 65536 values
// come to 524288 bytes.
constexpr std::uint32_t kMaxValues = 1u << 16;
} // namespace

std::optional<QByteArray> TiffBytes::bytes(qint64 offset, qint64 length) const
{
    // Subtracting from the size, once offset is known to be within it, avoids the overflow that
    // offset + length could have.
    if (offset < 0 || length < 0 || offset > data_.size() || length > data_.size() - offset)
        return std::nullopt;
    return data_.mid(offset, length);
}

std::optional<std::uint16_t> TiffBytes::u16(qint64 offset) const
{
    const auto b = bytes(offset, 2);
    if (!b)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(b->constData());
    return order_ == Order::big ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
}

std::optional<std::uint32_t> TiffBytes::u32(qint64 offset) const
{
    const auto b = bytes(offset, 4);
    if (!b)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(b->constData());
    // The bytes are widened before shifting, since a byte of 0x80 or more shifted by 24 would not
    // fit in int.
    if (order_ == Order::big)
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               p[3];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

QVariant TiffBytes::entryValue(qint64 entryOffset) const
{
    const auto type = u16(entryOffset + 2);
    const auto count = u32(entryOffset + 4);
    if (!type || !count)
        return {};
    const int size = typeSize(*type);
    if (size == 0 || *count == 0 || *count > kMaxValues)
        return {};
    const qint64 total = qint64(size) * *count;
    qint64 at = entryOffset + 8;
    // Up to four bytes sit in the entry itself: two shorts (4 bytes) are read in place, three (6
    // bytes) through the offset.
    if (total > 4) {
        const auto offset = u32(entryOffset + 8);
        if (!offset)
            return {};
        at = *offset;
    }
    // This check covers the whole range, so the unchecked dereferences in `one` below cannot meet
    // an absent value.
    const auto raw = bytes(at, total);
    if (!raw)
        return {};

    if (*type == 2) {
        const qsizetype nul = raw->indexOf('\0');
        return QString::fromUtf8(nul < 0 ? *raw : raw->left(nul));
    }
    if (*type == 7)
        return *raw;

    auto one = [&](qint64 index) -> QVariant {
        const qint64 p = at + index * size;
        switch (*type) {
        case 1:
            return qint64(static_cast<unsigned char>(raw->at(index)));
        case 6:
            return qint64(static_cast<signed char>(raw->at(index)));
        case 3:
            return qint64(*u16(p));
        case 8:
            return qint64(std::int16_t(*u16(p)));
        case 4:
            return qint64(*u32(p));
        case 9:
            return qint64(std::int32_t(*u32(p)));
        case 11:
            return double(std::bit_cast<float>(*u32(p)));
        case 5:
        case 10: {
            const std::uint32_t n = *u32(p), d = *u32(p + 4);
            const double num = *type == 5 ? double(n) : double(std::int32_t(n));
            const double den = *type == 5 ? double(d) : double(std::int32_t(d));
            // A zero denominator gives an invalid value, which in a list makes the whole entry
            // invalid.
            if (den == 0)
                return {};
            return num / den;
        }
        case 12: {
            // u32() orders the bytes within each half only; which half comes first also depends on
            // the byte order.
            const std::uint64_t hi = *u32(order_ == Order::big ? p : p + 4);
            const std::uint64_t lo = *u32(order_ == Order::big ? p + 4 : p);
            return std::bit_cast<double>(hi << 32 | lo);
        }
        default:
            return {};
        }
    };
    if (*count == 1)
        return one(0);
    QVariantList list;
    list.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const QVariant v = one(i);
        if (!v.isValid())
            return {};
        list.append(v);
    }
    return list;
}

} // namespace orvanta
