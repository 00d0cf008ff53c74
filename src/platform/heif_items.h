#pragma once

#include "platform/iso_boxes.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// Reads `length` bytes of the container from `offset`; fewer (or none) past its end or on an
// error.
using HeifByteReader = iso::ByteReader;

// What the item boxes of a HEIF container hold, read from its own boxes before the HEIF library
// is given the file. The library parses every item, reference and location before it answers
// anything, at a cost that grows faster than their number, and decodes a grid whole: a few
// hundred kilobytes that claim ten thousand tiles hold it for a minute.
struct HeifLayout {
    // The four-character type of the primary item: "hvc1" for a picture coded as one, "grid"
    // for one made of tiles, and so on; empty when the boxes do not say.
    QByteArray primaryType;
    std::int64_t metaBytes = 0;
    // The most items any of the item information, location and property association boxes
    // lists.
    std::int64_t itemCount = 0;
    // Item references of every kind.
    std::int64_t referenceCount = 0;
    // The images the primary item is made of (a grid's tiles); 0 for a coded picture.
    std::int64_t primaryTiles = 0;
    // The size a grid states in its own description, which is the canvas the library decodes it
    // into (its size property may say another); empty when the primary item is no grid or its
    // description cannot be read.
    QSize primaryGridSize;
    // The largest canvas the description of any other grid states: an alpha plane made of tiles
    // is decoded with its picture into the canvas its own description states, whatever the
    // picture's. Empty when there is no other grid; `otherGridUnread` when a description of one
    // cannot be read.
    QSize largestOtherGridSize;
    bool otherGridUnread = false;
};

// The layout of a container of `size` bytes; absent when its item boxes cannot be found or read.
std::optional<HeifLayout> readHeifLayout(const HeifByteReader& read, std::int64_t size);

// A photo's container holds a few items (the picture, its thumbnail, metadata, a depth or gain
// map, each perhaps a grid); a phone's 48-megapixel picture is a grid of 192 tiles, some 260
// items in all. The HEIF library's parse grows faster than the items: on one core about 80 ms
// for 260 of them, a third of a second for 500, most of a second for a thousand.
inline constexpr std::int64_t kMaxHeifMetaBytes = std::int64_t(4) << 20;
inline constexpr std::int64_t kMaxHeifItems = 384;
inline constexpr std::int64_t kMaxHeifReferences = 768;
inline constexpr std::int64_t kMaxHeifGridTiles = 384;

// Why a container of this layout is not given to the HEIF library, for the user to read after
// the file's name; empty when it may be.
QString heifLayoutRefusal(const HeifLayout& layout);

// The primary item's type alone (see HeifLayout::primaryType); empty when it cannot be read.
QByteArray heifPrimaryItemType(const HeifByteReader& read, std::int64_t size);

} // namespace orvanta
