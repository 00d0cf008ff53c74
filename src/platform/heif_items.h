#pragma once

#include "platform/iso_boxes.h"

#include <QByteArray>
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
};

// The layout of a container of `size` bytes; absent when its item boxes cannot be found or read.
std::optional<HeifLayout> readHeifLayout(const HeifByteReader& read, std::int64_t size);

// A photo's container holds a few items (the picture, its thumbnail, metadata, a depth or gain
// map, each perhaps a grid); a phone's 48-megapixel picture is a grid of 192 tiles, the largest
// camera pictures of several hundred. The library's parse of a thousand items takes about a
// fifth of a second on one core.
inline constexpr std::int64_t kMaxHeifMetaBytes = std::int64_t(4) << 20;
inline constexpr std::int64_t kMaxHeifItems = 1024;
inline constexpr std::int64_t kMaxHeifReferences = 2048;
inline constexpr std::int64_t kMaxHeifGridTiles = 1024;

// Why a container of this layout is not given to the HEIF library, for the user to read after
// the file's name; empty when it may be.
QString heifLayoutRefusal(const HeifLayout& layout);

// The primary item's type alone (see HeifLayout::primaryType); empty when it cannot be read.
QByteArray heifPrimaryItemType(const HeifByteReader& read, std::int64_t size);

} // namespace orvanta
