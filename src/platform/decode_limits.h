#pragma once

#include <QtGlobal>

namespace orvanta {

// Pictures above this many pixels are never decoded, whole, shrunk while loading or into a
// thumbnail: a few kilobytes of JPEG or PNG can claim a picture that takes seconds and hundreds
// of megabytes to decode, and a JPEG shrunk while it loads still decodes every block. The
// largest camera photographs (200 megapixels) stay below it.
inline constexpr qint64 kMaxDecodePixels = qint64(1) << 28;

// True when a picture of this size is refused: above the limit, or no size at all.
constexpr bool exceedsDecodeLimit(qint64 width, qint64 height)
{
    return width <= 0 || height <= 0 || width > kMaxDecodePixels / height;
}

} // namespace orvanta
