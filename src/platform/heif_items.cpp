#include "platform/heif_items.h"

#include <QByteArrayView>
#include <QLocale>

#include <algorithm>

namespace orvanta {

namespace {

constexpr int kMaxTopLevelBoxes = 64;

using iso::be16;
using iso::be32;
using iso::Box;
using iso::forEachBox;
using iso::fullBox;

// How many of `claimed` entries of at least `entryBytes` each fit in `bytes`.
std::int64_t entriesThatFit(std::int64_t claimed, qsizetype bytes, qsizetype entryBytes)
{
    return std::clamp<std::int64_t>(bytes / entryBytes, 0, claimed);
}

// The item information entries: how many, and the type of `primary`'s.
void readItemInfo(QByteArrayView iinf, std::optional<quint32> primary, HeifLayout& layout)
{
    const auto content = fullBox(iinf);
    if (!content)
        return;
    const qsizetype countBytes = content->first == 0 ? 2 : 4;
    if (content->second.size() < countBytes)
        return;
    std::int64_t entries = 0;
    forEachBox(content->second.sliced(countBytes), [&](const Box& box) {
        if (box.type != "infe")
            return true;
        ++entries;
        const auto infe = fullBox(box.body);
        // Entries before version 2 carry no item type.
        if (!primary || !infe || infe->first < 2)
            return true;
        const QByteArrayView b = infe->second;
        const qsizetype idBytes = infe->first == 2 ? 2 : 4;
        if (b.size() < idBytes + 2 + 4)
            return true;
        const quint32 id = idBytes == 2 ? be16(b, 0) : be32(b, 0);
        if (id == *primary && layout.primaryType.isEmpty())
            layout.primaryType = b.sliced(idBytes + 2, 4).toByteArray();
        return true;
    });
    layout.itemCount = std::max(layout.itemCount, entries);
}

// Every reference, and the images the primary item is derived from.
void readReferences(QByteArrayView iref, std::optional<quint32> primary, HeifLayout& layout)
{
    const auto content = fullBox(iref);
    if (!content)
        return;
    const qsizetype idBytes = content->first == 0 ? 2 : 4;
    const auto id = [&](QByteArrayView b, qsizetype at) {
        return idBytes == 2 ? quint32(be16(b, at)) : be32(b, at);
    };
    forEachBox(content->second, [&](const Box& box) {
        const QByteArrayView b = box.body;
        if (b.size() < idBytes + 2)
            return true;
        const std::int64_t count =
            entriesThatFit(be16(b, idBytes), b.size() - idBytes - 2, idBytes);
        layout.referenceCount += count;
        if (box.type == "dimg" && primary && id(b, 0) == *primary)
            layout.primaryTiles += count;
        return true;
    });
}

// How many items the locations and the property associations list, as their counts claim
// within what their boxes hold.
std::int64_t locatedItems(QByteArrayView iloc)
{
    const auto content = fullBox(iloc);
    if (!content || content->second.size() < 4)
        return 0;
    const QByteArrayView b = content->second;
    if (content->first < 2)
        return entriesThatFit(be16(b, 2), b.size() - 4, 6);
    if (b.size() < 6)
        return 0;
    return entriesThatFit(be32(b, 2), b.size() - 6, 8);
}

std::int64_t associatedItems(QByteArrayView iprp)
{
    std::int64_t items = 0;
    forEachBox(iprp, [&](const Box& box) {
        if (box.type != "ipma")
            return true;
        const auto ipma = fullBox(box.body);
        if (ipma && ipma->second.size() >= 4)
            items += entriesThatFit(be32(ipma->second, 0), ipma->second.size() - 4,
                                    ipma->first < 1 ? 3 : 5);
        return true;
    });
    return items;
}

HeifLayout layoutOfMeta(QByteArrayView meta)
{
    HeifLayout layout;
    layout.metaBytes = meta.size();
    const auto content = fullBox(meta);
    if (!content)
        return layout;
    std::optional<quint32> primary;
    QByteArrayView info, references;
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
            info = box.body;
        } else if (box.type == "iref") {
            references = box.body;
        } else if (box.type == "iloc") {
            layout.itemCount = std::max(layout.itemCount, locatedItems(box.body));
        } else if (box.type == "iprp") {
            layout.itemCount = std::max(layout.itemCount, associatedItems(box.body));
        }
        return true;
    });
    readItemInfo(info, primary, layout);
    readReferences(references, primary, layout);
    return layout;
}

QString number(std::int64_t value)
{
    return QLocale().toString(qlonglong(value));
}

} // namespace

std::optional<HeifLayout> readHeifLayout(const HeifByteReader& read, std::int64_t size)
{
    std::optional<HeifLayout> layout;
    iso::forEachTopLevelBox(read, size, kMaxTopLevelBoxes, [&](const iso::TopLevelBox& box) {
        if (box.type != "meta")
            return true;
        if (box.bodySize > kMaxHeifMetaBytes) {
            layout = HeifLayout{};
            layout->metaBytes = box.bodySize;
            return false;
        }
        const QByteArray meta = read(box.bodyOffset, qsizetype(box.bodySize));
        if (meta.size() == box.bodySize)
            layout = layoutOfMeta(meta);
        return false;
    });
    return layout;
}

QString heifLayoutRefusal(const HeifLayout& layout)
{
    if (layout.metaBytes > kMaxHeifMetaBytes)
        return QStringLiteral("Its description of its contents takes %1 MB, more than a photo's.")
            .arg(number(layout.metaBytes >> 20));
    if (layout.itemCount > kMaxHeifItems)
        return QStringLiteral("It holds %1 items, more than the %2 a photo is read with.")
            .arg(number(layout.itemCount), number(kMaxHeifItems));
    if (layout.referenceCount > kMaxHeifReferences)
        return QStringLiteral("It holds %1 references between items, more than the %2 a photo "
                              "is read with.")
            .arg(number(layout.referenceCount), number(kMaxHeifReferences));
    if (layout.primaryTiles > kMaxHeifGridTiles)
        return QStringLiteral("Its picture is made of %1 tiles, more than the %2 a photo is "
                              "read with.")
            .arg(number(layout.primaryTiles), number(kMaxHeifGridTiles));
    return {};
}

QByteArray heifPrimaryItemType(const HeifByteReader& read, std::int64_t size)
{
    const std::optional<HeifLayout> layout = readHeifLayout(read, size);
    return layout ? layout->primaryType : QByteArray();
}

} // namespace orvanta
