#pragma once

#include <QPointF>
#include <QRectF>

namespace orvanta {

// The Web-Mercator plane as maps on screen use it, in "world units": the whole world is the
// square [0, 1] × [0, 1], x growing eastward from 180° W and y growing southward from the
// northern edge (about 85.05° N). A view at zoom z shows the square 256 · 2^z pixels wide.
class WebMercator {
public:
    // Latitudes beyond this are clamped: the plane is square up to it.
    static constexpr double kMaxLatitude = 85.05112877980659;
    static constexpr double kTileSize = 256;

    // World units of a coordinate in degrees; latitudes are clamped, longitudes are taken as
    // they are (so 190° lies beyond x = 1, where the next copy of the world starts).
    static QPointF project(double latitude, double longitude);
    static double projectX(double longitude);
    static double projectY(double latitude);

    // Degrees of a point of the plane (latitude first); x is not wrapped.
    static double latitudeAt(double y);
    static double longitudeAt(double x);

    // Pixels across the whole world at a zoom level.
    static double worldSize(double zoom);
};

} // namespace orvanta
