#include "platform/heif_items.h"

#include "platform/iso_boxes.h"

#include <QByteArrayView>

#include <optional>

namespace orvanta {

namespace {

// The item boxes of a photo take a few kilobytes; a larger one is not read.
constexpr qsizetype kMaxMetaBytes = qsizetype(4) << 20;
constexpr int kMaxTopLevelBoxes = 64;

using iso::be16;
using iso::be32;
using iso::Box;
using iso::forEachBox;
using iso::fullBox;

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
    QByteArray type;
    iso::forEachTopLevelBox(read, size, kMaxTopLevelBoxes, [&](const iso::TopLevelBox& box) {
        if (box.type != "meta")
            return true;
        if (box.bodySize > kMaxMetaBytes)
            return false;
        const QByteArray meta = read(box.bodyOffset, qsizetype(box.bodySize));
        if (meta.size() == box.bodySize)
            type = primaryTypeInMeta(meta);
        return false;
    });
    return type;
}

} // namespace orvanta
