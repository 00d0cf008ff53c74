#pragma once

#include <QString>

#include <cstdint>

namespace orvanta {

struct PhotoItem;

// The sizes of one photo tile and what its thumbnail load is known by. A tile is `size` points
// wide; its thumbnail is requested at twice that, rounded up to a whole bucket of pixels, so
// that nearby sizes of one photo share a cache entry and a resize within a bucket loads nothing.
class PhotoTileGeometry {
public:
    static constexpr int pixelsPerPoint = 2;
    static constexpr int pixelBucket = 64;
    // Every list row asks for this many pixels, whatever its size on screen.
    static constexpr int listRowPixels = 96;

    // A size that can be laid out: at least 1 point (a first layout pass may give less).
    static double clampedSize(double size);

    // The tile's height: `size` when square, or when the photo's pixel size is unknown (0 or
    // less); otherwise size × (height / width, clamped to 0.5 … 2), rounded half away from zero.
    static double tileHeight(std::int64_t pixelWidth, std::int64_t pixelHeight, double size,
                             bool squareCrop);
    static double tileHeight(const PhotoItem& item, double size, bool squareCrop);

    // The side of the square a tile of `size` points asks for: 2 × size rounded up to a multiple
    // of 64, never below 64.
    static int requestPixels(double size);

    // The thumbnail cache key of a tile: the photo's id (sanitised) at requestPixels(size).
    static QString cacheKey(const QString& id, double size);

    // What a load is known by: "<id>-<pixels>-<true|false>-<generation>". A change of any part
    // starts a new load; a resize that keeps the bucket does not.
    static QString loadIdentity(const QString& id, double size, bool squareCrop, int generation);
};

} // namespace orvanta
