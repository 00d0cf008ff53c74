#pragma once

#include "platform/iso_boxes.h"

#include <QByteArray>

#include <cstdint>

namespace orvanta {

// Reads `length` bytes of the container from `offset`; fewer (or none) past its end or on an
// error.
using HeifByteReader = iso::ByteReader;

// The four-character type of the primary item of a HEIF container, from its own boxes: "hvc1"
// for a picture coded as one, "grid" for one made of tiles, and so on. Empty when the boxes
// cannot be read or do not say. The HEIF library tells none of this, and a decode of a grid
// holds the whole canvas where one of a single picture can be shrunk as it is made.
QByteArray heifPrimaryItemType(const HeifByteReader& read, std::int64_t size);

} // namespace orvanta
