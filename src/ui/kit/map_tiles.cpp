/*
 * Renders one square map tile from vector outlines into a transparent image. The tile key gives a
 * zoom and a position, from which the tile's rectangle in world units follows; outlines touching
 * it are gathered into paths, then land is filled and shores and borders are stroked over it. The
 * outline set is only read and the image is local, so calls share no changing state.
 */
#include "ui/kit/map_tiles.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvanta {

QColor MapTiles::ocean()
{
    return rgb(0.09, 0.13, 0.19);
}

QColor MapTiles::land()
{
    return rgb(0.2, 0.22, 0.21);
}

QColor MapTiles::shore()
{
    return white(0.16);
}

QColor MapTiles::border()
{
    return white(0.28);
}

QImage MapTiles::render(const OutlineSet& set, const MapTileKey& key, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded up, so a ratio of 1.3 gives 333 device pixels rather than 332.8.
    const int side = int(std::ceil(kTileSize * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);

    // At zoom 2 the world is 1024 pixels across and a tile spans 0.25 of it.
    const double world = kTileSize * std::exp2(key.zoom()); // pixels across the world
    const double span = kTileSize / world;                  // the tile in world units
    // A hair of overlap so that lines crossing the tile's edge are drawn on both sides of it.
    const double margin = 2.0 / world;
    const QRectF area(key.x * span - margin, key.y * span - margin, span + 2 * margin,
                      span + 2 * margin);

    QPainterPath land;
    // With this rule a ring inside another, such as a lake, becomes a hole.
    land.setFillRule(Qt::OddEvenFill);
    QPainterPath shores;
    QPainterPath borders;
    for (const OutlineTile& tile : set.tiles) {
        if (!tile.bounds.intersects(area))
            continue;
        for (const QPolygonF& ring : tile.land) {
            land.addPolygon(ring);
            land.closeSubpath();
        }
        for (const QPolygonF& line : tile.shorelines)
            shores.addPolygon(line);
        for (const QPolygonF& line : tile.borders)
            borders.addPolygon(line);
    }
    if (land.isEmpty() && shores.isEmpty() && borders.isEmpty())
        return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Paths stay in world units and the painter maps them: at zoom 2, column 3, x = 0.75 lands on
    // 0 and 1.0 on 256.
    painter.scale(world, world);
    painter.translate(-key.x * span, -key.y * span);
    painter.fillPath(land, MapTiles::land());
    QPen shorePen(shore(), 1);
    // Without a cosmetic pen the scale would widen the line from 1 pixel to the width of the
    // world.
    shorePen.setCosmetic(true);
    painter.strokePath(shores, shorePen);
    QPen borderPen(border(), 1);
    borderPen.setCosmetic(true);
    painter.strokePath(borders, borderPen);
    return image;
}

} // namespace orvanta
