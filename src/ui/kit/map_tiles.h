#pragma once

#include "platform/map/outline_set.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstdint>

namespace orvanta {

// One square of 256 pixels of a map at a zoom: x counts from 180° W eastward and y from the
// north, in squares of the world drawn 256 · 2^zoom pixels wide. The zoom is kept in steps of
// 1/1024, so that a map at rest lays its squares pixel for pixel.
struct MapTileKey {
    static constexpr int kZoomSteps = 1024;

    int zoomKey = 0; // zoom × 1024
    int x = 0;
    int y = 0;
    OutlineResolution resolution = OutlineResolution::crude;

    static int zoomKeyOf(double zoom) { return int(std::lround(zoom * kZoomSteps)); }
    double zoom() const { return double(zoomKey) / kZoomSteps; }

    std::uint64_t packed() const
    {
        return (std::uint64_t(std::uint32_t(zoomKey) & 0x3FFFF) << 38) |
               (std::uint64_t(resolution) << 36) |
               (std::uint64_t(std::uint32_t(x) & 0x3FFFF) << 18) |
               std::uint64_t(std::uint32_t(y) & 0x3FFFF);
    }
    friend bool operator==(const MapTileKey&, const MapTileKey&) = default;
};

// Draws map tiles: the land with its lakes, coasts and national borders over a clear ground (the
// map fills the sea beneath them). Safe to call on any thread, several at once, over the same
// outline set.
class MapTiles {
public:
    static constexpr int kTileSize = 256;

    static QImage render(const OutlineSet& set, const MapTileKey& key, qreal devicePixelRatio);

    static QColor ocean();
    static QColor land();
    static QColor shore();
    static QColor border();
};

} // namespace orvanta
