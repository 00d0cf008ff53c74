#include "platform/heif_items.h"

#include <QByteArrayView>

#include <optional>

namespace orvanta {

namespace {

// The item boxes of a photo take a few kilobytes; a larger one is not read.
constexpr qsizetype kMaxMetaBytes = qsizetype(4) << 20;
constexpr int kMaxTopLevelBoxes = 64;

quint32 be32(QByteArrayView bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data()) + at;
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

quint16 be16(QByteArrayView bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data()) + at;
    return quint16(p[0] << 8 | p[1]);
}

struct Box {
    QByteArrayView type;
    QByteArrayView body; // after the size and type
};

// The boxes laid one after another in `bytes`; stops at the first that does not fit.
template <class Visit>
void forEachBox(QByteArrayView bytes, Visit&& visit)
{
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        qint64 size = be32(bytes, at);
        qsizetype header = 8;
        if (size == 1) {
            if (at + 16 > bytes.size())
                return;
            size = qint64(be32(bytes, at + 8)) << 32 | be32(bytes, at + 12);
            header = 16;
        } else if (size == 0) {
            size = bytes.size() - at;
        }
        if (size < header || size > bytes.size() - at)
            return;
        if (!visit(Box{bytes.sliced(at + 4, 4), bytes.sliced(at + header, size - header)}))
            return;
        at += qsizetype(size);
    }
}

// The body of a full box after its version and flags, with the version.
std::optional<std::pair<int, QByteArrayView>> fullBox(QByteArrayView body)
{
    if (body.size() < 4)
        return std::nullopt;
    return std::pair(int(uchar(body[0])), body.sliced(4));
}

QByteArray primaryTypeInMeta(QByteArrayView meta)
{
    const auto content = fullBox(meta);
    if (!content)
        return {};
    std::optional<quint32> primary;
    QByteArrayView items;
    int itemsVersion = 0;
    forEachBox(content->second, [&](const Box& box) {
        if (box.type == "pitm") {
            if (const auto pitm = fullBox(box.body)) {
                const QByteArrayView b = pitm->second;
                if (pitm->first == 0 && b.size() >= 2)
                    primary = be16(b, 0);
                else if (pitm->first > 0 && b.size() >= 4)
                    primary = be32(b, 0);
            }
        } else if (box.type == "iinf") {
            if (const auto iinf = fullBox(box.body)) {
                itemsVersion = iinf->first;
                items = iinf->second;
            }
        }
        return true;
    });
    const qsizetype countBytes = itemsVersion == 0 ? 2 : 4;
    if (!primary || items.size() < countBytes)
        return {};
    QByteArray type;
    forEachBox(items.sliced(countBytes), [&](const Box& box) {
        if (box.type != "infe")
            return true;
        const auto infe = fullBox(box.body);
        // Entries before version 2 carry no item type.
        if (!infe || infe->first < 2)
            return true;
        const QByteArrayView b = infe->second;
        const qsizetype idBytes = infe->first == 2 ? 2 : 4;
        if (b.size() < idBytes + 2 + 4)
            return true;
        const quint32 id = idBytes == 2 ? be16(b, 0) : be32(b, 0);
        if (id != *primary)
            return true;
        type = b.sliced(idBytes + 2, 4).toByteArray();
        return false;
    });
    return type;
}

} // namespace

QByteArray heifPrimaryItemType(const HeifByteReader& read, std::int64_t size)
{
    std::int64_t at = 0;
    for (int box = 0; box < kMaxTopLevelBoxes && at + 8 <= size; ++box) {
        const QByteArray header = read(at, 16);
        if (header.size() < 8)
            return {};
        std::int64_t boxSize = be32(header, 0);
        qsizetype headerSize = 8;
        if (boxSize == 1) {
            if (header.size() < 16)
                return {};
            boxSize = std::int64_t(be32(header, 8)) << 32 | be32(header, 12);
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        if (boxSize < headerSize || boxSize > size - at)
            return {};
        if (QByteArrayView(header).sliced(4, 4) == "meta") {
            if (boxSize - headerSize > kMaxMetaBytes)
                return {};
            const QByteArray meta = read(at + headerSize, qsizetype(boxSize - headerSize));
            if (meta.size() != boxSize - headerSize)
                return {};
            return primaryTypeInMeta(meta);
        }
        at += boxSize;
    }
    return {};
}

} // namespace orvanta
