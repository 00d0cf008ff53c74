/*
 * Measures how much a HEIF container claims to hold by reading its item boxes directly, and words
 * a refusal when that is over the limits in the header. The top-level boxes are walked to the
 * first meta box, which is read into memory as one block and then examined in two passes. The
 * first pass notes the primary item and where the other boxes lie; the second reads item types,
 * references and grid sizes, which need the primary item known, so the order of the boxes inside
 * meta does not matter. The views used along the way point into that one block, and the resulting
 * layout holds only copied values.
 */
#include "platform/heif_items.h"

#include <QByteArrayView>
#include <QLocale>

#include <algorithm>
#include <climits>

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
    // Trusting neither number alone, this takes the smaller: 1000 entries claimed in 60 bytes at 6
    // bytes each count as 10. `claimed` must not be negative, since std::clamp needs its lower
    // bound at or below the upper one; the callers pass unsigned 16- or 32-bit reads.
    return std::clamp<std::int64_t>(bytes / entryBytes, 0, claimed);
}

// The item information entries: how many, the type of `primary`'s, and the grids among them.
void readItemInfo(QByteArrayView iinf, std::optional<quint32> primary, HeifLayout& layout,
                  QList<quint32>& grids)
{
    const auto content = fullBox(iinf);
    if (!content)
        return;
    // The stored entry count is only stepped over, 16 bits wide in version 0 and 32 bits later;
    // the entries are counted from the boxes found.
    const qsizetype countBytes = content->first == 0 ? 2 : 4;
    if (content->second.size() < countBytes)
        return;
    std::int64_t entries = 0;
    forEachBox(content->second.sliced(countBytes), [&](const Box& box) {
        if (box.type != "infe")
            return true;
        // Counted before the entry is looked into, so one with an old version or a body too short
        // still weighs on the item limit.
        ++entries;
        const auto infe = fullBox(box.body);
        // Entries before version 2 carry no item type.
        if (!primary || !infe || infe->first < 2)
            return true;
        const QByteArrayView b = infe->second;
        const qsizetype idBytes = infe->first == 2 ? 2 : 4;
        // The item's id, two bytes that are skipped, then the four-character type: 8 bytes in
        // version 2, 10 in later ones with their wider id.
        if (b.size() < idBytes + 2 + 4)
            return true;
        const quint32 id = idBytes == 2 ? be16(b, 0) : be32(b, 0);
        const QByteArrayView type = b.sliced(idBytes + 2, 4);
        // With duplicate ids the first entry that gives a type wins. The type is copied out
        // because the view ends with the caller's meta bytes.
        if (id == *primary && layout.primaryType.isEmpty())
            layout.primaryType = type.toByteArray();
        // An id is kept once, however many entries repeat it, so its location is looked up once.
        if (type == "grid" && !grids.contains(id))
            grids.append(id);
        return true;
    });
    // The larger figure is kept because the locations and property associations, read earlier in
    // layoutOfMeta, may already have listed more items.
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
        // A reference box holds the referring id, a 16-bit count, then the ids referred to. A
        // version 0 body of 10 bytes that claims 500 leaves 6 bytes after the first two fields, so
        // it counts as 3.
        const std::int64_t count =
            entriesThatFit(be16(b, idBytes), b.size() - idBytes - 2, idBytes);
        layout.referenceCount += count;
        // Added up rather than assigned, so tiles spread over several boxes of the primary item
        // are still counted together.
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
    // The divisor is the least an entry can take: id, data reference and extent count, 6 bytes
    // with a 16-bit id and 8 with a 32-bit one. Longer entries make the result too high rather
    // than too low, which suits a limit.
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
        // The smallest entry is an id and a one-byte association count, hence 3 bytes, or 5 from
        // version 1 with its 32-bit id. Several association boxes add up.
        if (ipma && ipma->second.size() >= 4)
            items += entriesThatFit(be32(ipma->second, 0), ipma->second.size() - 4,
                                    ipma->first < 1 ? 3 : 5);
        return true;
    });
    return items;
}

// Where the data of `item` begins: in the file (construction method 0) or in the item data box
// (method 1), from the item locations; nothing for other methods or what does not fit.
struct ItemPlace {
    int method = 0;
    std::uint64_t offset = 0;
};

// Entries vary in length, so there is no jumping to one: the walk steps through those before
// `item`, with `at` as the shared cursor. A field of an unsupported width, or one past the end of
// the box, ends the search with nothing.
std::optional<ItemPlace> placeOf(QByteArrayView iloc, quint32 item)
{
    const auto content = fullBox(iloc);
    if (!content || content->second.size() < 4)
        return std::nullopt;
    const int version = content->first;
    const QByteArrayView b = content->second;
    // Four-bit field widths in bytes, packed in pairs: 0x44 means 4-byte offsets and 4-byte
    // lengths. The last one, the extent index width, has a meaning only in versions 1 and 2.
    const int offsetSize = uchar(b[0]) >> 4, lengthSize = uchar(b[0]) & 15;
    const int baseSize = uchar(b[1]) >> 4;
    const int indexSize = version == 1 || version == 2 ? uchar(b[1]) & 15 : 0;
    qsizetype at = 2;
    std::uint64_t count = 0;
    if (version < 2) {
        count = be16(b, at);
        at += 2;
    } else {
        if (b.size() < 6)
            return std::nullopt;
        count = be32(b, at);
        at += 4;
    }
    // Reads one field of a width the box declares and moves the cursor past it. Width 0 means the
    // field is absent: it yields 0 and the cursor stays.
    const auto number = [&](int size, std::uint64_t& out) {
        if (size != 0 && size != 4 && size != 8)
            return false;
        if (at + size > b.size())
            return false;
        out = size == 0 ? 0 : size == 4 ? be32(b, at) : iso::be64(b, at);
        at += size;
        return true;
    };
    // An entry takes at least 6 bytes, so a count far above what the box holds stops at the box's
    // end.
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t id = 0, method = 0, unused = 0, base = 0, extents = 0;
        if (!number(version < 2 ? 0 : 4, id))
            return std::nullopt;
        if (version < 2) {
            if (at + 2 > b.size())
                return std::nullopt;
            id = be16(b, at);
            at += 2;
        }
        if (version == 1 || version == 2) {
            if (at + 2 > b.size())
                return std::nullopt;
            method = be16(b, at) & 15;
            at += 2;
        }
        if (at + 2 > b.size())
            return std::nullopt;
        at += 2; // data reference
        if (!number(baseSize, base) || at + 2 > b.size())
            return std::nullopt;
        extents = be16(b, at);
        at += 2;
        std::optional<std::uint64_t> first;
        for (std::uint64_t e = 0; e < extents; ++e) {
            std::uint64_t offset = 0;
            if (!number(indexSize, unused) || !number(offsetSize, offset) ||
                !number(lengthSize, unused))
                return std::nullopt;
            if (!first)
                first = offset;
        }
        // Only the first extent matters, as the caller wants where the data begins. A matching
        // entry without extents is passed over and the search goes on.
        if (id == item && first)
            return ItemPlace{int(method), base + *first};
    }
    return std::nullopt;
}

// The output size a grid's description states (version 0; 16- or 32-bit sizes).
QSize gridSizeIn(QByteArrayView data)
{
    // Version, flags, two bytes for rows and columns that are not needed here, then width and
    // height: 8 bytes in all, or 12 when the lowest flag bit selects 32-bit sizes.
    if (data.size() < 8 || data[0] != 0)
        return {};
    const bool wide = (uchar(data[1]) & 1) != 0;
    if (wide && data.size() < 12)
        return {};
    const quint32 width = wide ? be32(data, 4) : be16(data, 4);
    const quint32 height = wide ? be32(data, 8) : be16(data, 6);
    if (width == 0 || height == 0 || width > quint32(INT32_MAX) || height > quint32(INT32_MAX))
        return {};
    return QSize(int(width), int(height));
}

// `meta` must stay alive for the whole call, as the boxes noted in the first pass are views into
// it. When a kind of box repeats, the last one is kept for the second pass, though the item count
// takes the largest of the location and association boxes met.
HeifLayout layoutOfMeta(QByteArrayView meta, const HeifByteReader& read)
{
    HeifLayout layout;
    layout.metaBytes = meta.size();
    const auto content = fullBox(meta);
    if (!content)
        return layout;
    std::optional<quint32> primary;
    QByteArrayView info, references, locations, itemData;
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
            locations = box.body;
            layout.itemCount = std::max(layout.itemCount, locatedItems(box.body));
        } else if (box.type == "idat") {
            itemData = box.body;
        } else if (box.type == "iprp") {
            layout.itemCount = std::max(layout.itemCount, associatedItems(box.body));
        }
        return true;
    });
    QList<quint32> grids;
    readItemInfo(info, primary, layout, grids);
    readReferences(references, primary, layout);
    // A description in the item data may run past that box's end: it is read on into the boxes
    // after it, as the library reads it.
    const QByteArrayView afterItemData =
        itemData.isNull() ? QByteArrayView()
                          : meta.sliced(qsizetype(itemData.data() - meta.data()));
    const auto gridSize = [&](quint32 item) -> QSize {
        const std::optional<ItemPlace> place = placeOf(locations, item);
        if (!place)
            return {};
        // Twelve bytes cover the longer form of a grid description. The bound on the offset keeps
        // the cast to a signed value from turning negative.
        if (place->method == 0 && place->offset < std::uint64_t(INT64_MAX))
            return gridSizeIn(read(std::int64_t(place->offset), 12));
        if (place->method == 1 && place->offset < std::uint64_t(afterItemData.size()))
            return gridSizeIn(afterItemData.sliced(qsizetype(place->offset)));
        return {};
    };
    for (const quint32 grid : std::as_const(grids)) {
        if (primary && grid == *primary) {
            layout.primaryGridSize = gridSize(grid);
            continue;
        }
        const QSize size = gridSize(grid);
        // Areas are compared in 64 bits: 65536 by 65536 is already 2^32, too much for an int.
        if (size.isEmpty())
            layout.otherGridUnread = true;
        else if (std::int64_t(size.width()) * size.height() >
                 std::int64_t(layout.largestOtherGridSize.width()) *
                     layout.largestOtherGridSize.height())
            layout.largestOtherGridSize = size;
    }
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
        // An oversized box is reported by its size alone and never read; the remaining fields keep
        // their defaults, and heifLayoutRefusal refuses on the size.
        if (box.bodySize > kMaxHeifMetaBytes) {
            layout = HeifLayout{};
            layout->metaBytes = box.bodySize;
            return false;
        }
        const QByteArray meta = read(box.bodyOffset, qsizetype(box.bodySize));
        // A short read leaves the layout absent, so the caller can tell it from a container with
        // few items. Either way the walk ends at the first meta box.
        if (meta.size() == box.bodySize)
            layout = layoutOfMeta(meta, read);
        return false;
    });
    return layout;
}

// The size is tested first because an oversized meta box leaves the counts at 0. A value equal to
// its limit passes. The shift gives whole megabytes rounded down, so one byte over 4 MB is still
// shown as 4. The grid sizes play no part in the answer.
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
