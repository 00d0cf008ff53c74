#pragma once

#include <QPainterPath>
#include <QRectF>

namespace orvanta {

class Shapes {
public:
    // A rounded rectangle with continuous ("squircle") corners: the curvature eases in along the
    // edges instead of jumping from a straight line to a circular arc. Radii too large for the
    // rectangle fall back to circular corners; radius 0 gives square corners.
    static QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

    // A rounded rectangle whose corner radius is half its shorter side.
    static QPainterPath capsule(const QRectF& rect);

    // The same shape `inset` inside `rect` on every edge, as a border drawn inside the shape.
    static QPainterPath insetContinuousRoundedRect(const QRectF& rect, qreal radius, qreal inset);
};

} // namespace orvanta
