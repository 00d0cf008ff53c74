#pragma once

#include "common/raw_enum.h"

#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <span>

namespace orvanta {

// The three levels of detail of the installed outline data, coarsest first.
enum class OutlineResolution { crude, low, intermediate };

inline constexpr EnumText<OutlineResolution> kOutlineResolutionTexts[] = {
    {OutlineResolution::crude, u"crude"},
    {OutlineResolution::low, u"low"},
    {OutlineResolution::intermediate, u"intermediate"},
};
constexpr std::span<const EnumText<OutlineResolution>> enumTexts(OutlineResolution)
{
    return kOutlineResolutionTexts;
}

// The outlines within one square of the data's grid, in world units of the Web-Mercator plane
// (see WebMercator), longitudes between 180° W and 180° E. Plain point lists, so that several
// threads can draw from one set at once.
struct OutlineTile {
    QRectF bounds;
    // Rings whose odd-even fill is the land (islands in lakes included, lakes excluded).
    QList<QPolygonF> land;
    // The coasts between sea and land.
    QList<QPolygonF> shorelines;
    // National borders.
    QList<QPolygonF> borders;
};

// One level of detail of the world's outlines.
struct OutlineSet {
    OutlineResolution resolution = OutlineResolution::crude;
    double tileDegrees = 0; // side of a tile
    QList<OutlineTile> tiles;
    qsizetype pointCount = 0;
};

} // namespace orvanta
