#pragma once

#include "platform/map/outline_set.h"

#include <QColor>
#include <QImage>

#include <cstdint>

namespace orvanta {

// One square of a map at a whole zoom level z: the world is 2^z × 2^z tiles of 256 pixels,
// x from 180° W eastward and y from the north.
struct MapTileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;
    OutlineResolution resolution = OutlineResolution::crude;

    std::uint64_t packed() const
    {
        return (std::uint64_t(zoom) << 56) | (std::uint64_t(resolution) << 48) |
               (std::uint64_t(std::uint32_t(x) & 0xFFFFFF) << 24) |
               std::uint64_t(std::uint32_t(y) & 0xFFFFFF);
    }
    friend bool operator==(const MapTileKey&, const MapTileKey&) = default;
};

// Draws map tiles: the sea, the land with its lakes, coasts and national borders. Safe to call
// on any thread, several at once, over the same outline set.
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
