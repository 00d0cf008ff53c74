#pragma once

#include <QList>
#include <QPolygonF>

#include <array>

namespace orvanta {

// The shore data of one square bin, in the bin's unit square: x east and y north, both 0…1
// from the south-west corner.
//
// Shores have levels: 1 between sea and land, 2 between land and a lake, 3 between a lake and
// an island in it, 4 between such an island and a pond on it. A level-L line separates the
// area of level L − 1 from the area of level L.
struct BinShore {
    // Sides of the square: where an open line enters and leaves it.
    enum Side { south = 0, east = 1, north = 2, west = 3, inside = 4 };

    int level = 1;
    int entrySide = inside; // `inside` for a line closed within the bin
    int exitSide = inside;
    QPolygonF points;
};

struct BinShores {
    // Level of the area at each corner: south-west, south-east, north-east, north-west.
    std::array<int, 4> cornerLevels{};
    QList<BinShore> shores;
};

// Closed rings in the unit square whose odd-even fill is the land of the bin (areas of odd
// level). Each level's area is closed along the bin's edges: an open line of land (odd level)
// has its area on its left when it runs from its entry to its exit, so the edge is followed
// counter-clockwise from an exit to the next entry; even levels run the other way round.
QList<QPolygonF> assembleLandRings(const BinShores& bin);

} // namespace orvanta
