#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

// The boxes that HEIF photos and MP4/QuickTime movies are made of: a 32-bit size (1: a 64-bit
// size follows; 0: to the end), a four-character type, then the body.
namespace orvanta::iso {

inline quint16 be16(QByteArrayView bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data()) + at;
    return quint16(p[0] << 8 | p[1]);
}

inline quint32 be32(QByteArrayView bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

inline quint64 be64(QByteArrayView bytes, qsizetype at)
{
    return quint64(be32(bytes, at)) << 32 | be32(bytes, at + 4);
}

struct Box {
    QByteArrayView type;
    QByteArrayView body; // after the size and type
};

// The boxes laid one after another in `bytes`; stops at the first that does not fit, or when
// `visit` returns false. Returns false when a box did not fit.
template <class Visit>
bool forEachBox(QByteArrayView bytes, Visit&& visit)
{
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        qint64 size = be32(bytes, at);
        qsizetype header = 8;
        if (size == 1) {
            if (at + 16 > bytes.size())
                return false;
            const quint64 large = be64(bytes, at + 8);
            if (large > quint64(bytes.size() - at))
                return false;
            size = qint64(large);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at)
            return false;
        if (!visit(Box{bytes.sliced(at + 4, 4), bytes.sliced(at + header, size - header)}))
            return true;
        at += qsizetype(size);
    }
    return at == bytes.size();
}

// The body of a full box after its version and flags, with the version.
inline std::optional<std::pair<int, QByteArrayView>> fullBox(QByteArrayView body)
{
    if (body.size() < 4)
        return std::nullopt;
    return std::pair(int(uchar(body[0])), body.sliced(4));
}

// Reads `length` bytes of a file from `offset`; fewer (or none) past its end or on an error.
using ByteReader = std::function<QByteArray(std::int64_t offset, qsizetype length)>;

// A box at the top level of a file of `size` bytes, seen by its header alone.
struct TopLevelBox {
    QByteArray type;
    std::int64_t bodyOffset = 0;
    std::int64_t bodySize = 0;
};

// Walks the top-level boxes, reading only their headers, until `visit` returns false. Returns
// false when a header cannot be read or a box does not fit in the file, or after `maxBoxes`.
template <class Visit>
bool forEachTopLevelBox(const ByteReader& read, std::int64_t size, int maxBoxes, Visit&& visit)
{
    std::int64_t at = 0;
    for (int box = 0; box < maxBoxes && at + 8 <= size; ++box) {
        const QByteArray header = read(at, 16);
        if (header.size() < 8)
            return false;
        std::int64_t boxSize = be32(header, 0);
        qsizetype headerSize = 8;
        if (boxSize == 1) {
            if (header.size() < 16)
                return false;
            const quint64 large = be64(header, 8);
            if (large > quint64(size - at))
                return false;
            boxSize = std::int64_t(large);
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        if (boxSize < headerSize || boxSize > size - at)
            return false;
        if (!visit(TopLevelBox{header.sliced(4, 4), at + headerSize, boxSize - headerSize}))
            return true;
        at += boxSize;
    }
    return at >= size;
}

} // namespace orvanta::iso
