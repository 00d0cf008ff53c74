/*
 * Derives a tile's height and its thumbnail's pixel size, cache key and load identity from the
 * tile's size in points. Sizes pass through clampedSize first, so the later arithmetic never meets
 * NaN, infinity or a value below 1.
 */
#include "ui/browse/photo_tile_geometry.h"

#include "model/photo_item.h"
#include "sources/thumbnail_cache.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

double PhotoTileGeometry::clampedSize(double size)
{
    // The finite test comes first because NaN and infinity can't be converted to int later.
    return std::isfinite(size) ? std::max(size, 1.0) : 1.0;
}

double PhotoTileGeometry::tileHeight(std::int64_t pixelWidth, std::int64_t pixelHeight, double size,
                                     bool squareCrop)
{
    const double width = clampedSize(size);
    if (squareCrop || pixelWidth <= 0 || pixelHeight <= 0)
        return width;
    // A 6000 × 1000 panorama has ratio 0.17, raised to 0.5, so a 200-point tile is 100 high.
    const double ratio =
        std::clamp(static_cast<double>(pixelHeight) / static_cast<double>(pixelWidth), 0.5, 2.0);
    return std::round(width * ratio);
}

double PhotoTileGeometry::tileHeight(const PhotoItem& item, double size, bool squareCrop)
{
    return tileHeight(item.pixelWidth, item.pixelHeight, size, squareCrop);
}

int PhotoTileGeometry::requestPixels(double size)
{
    // Sizes beyond any screen are pinned so the arithmetic stays in range.
    const double pixels = std::min(pixelsPerPoint * clampedSize(size), 65536.0);
    // Size 100 gives 200 pixels, 3.125 buckets, rounded up to 4, hence 256.
    const int buckets = static_cast<int>(std::ceil(pixels / pixelBucket));
    return std::max(1, buckets) * pixelBucket;
}

QString PhotoTileGeometry::cacheKey(const QString& id, double size)
{
    // The crop is not part of the key, so square and fitted tiles share an entry.
    const int pixels = requestPixels(size);
    return ThumbnailCache::cacheKey(id, pixels, pixels);
}

QString PhotoTileGeometry::loadIdentity(const QString& id, double size, bool squareCrop,
                                        int generation)
{
    return QStringLiteral("%1-%2-%3-%4")
        .arg(id)
        .arg(requestPixels(size))
        .arg(squareCrop ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(generation);
}

} // namespace orvanta
