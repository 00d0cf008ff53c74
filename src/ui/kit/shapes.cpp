#include "ui/kit/shapes.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {
// How far along each edge the continuous corner reaches, in multiples of the radius.
constexpr qreal kReach = 1.52866483;
} // namespace

QPainterPath Shapes::continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    if (!rect.isValid())
        return path;
    const qreal r = std::isfinite(radius) ? std::max<qreal>(0, radius) : 0;
    const qreal shorter = std::min(rect.width(), rect.height());
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    if (r * kReach > shorter / 2) {
        const qreal circular = std::min(r, shorter / 2);
        path.addRoundedRect(rect, circular, circular);
        return path;
    }

    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    // One corner as three cubic segments, given in corner-local offsets (along edge a, along edge
    // b).
    auto corner = [&](QPointF c, QPointF along, QPointF down) {
        auto at = [&](qreal u, qreal v) { return c + along * u * r + down * v * r; };
        // `along` points from the corner back along the incoming edge, `down` along the outgoing
        // edge.
        path.lineTo(at(kReach, 0));
        path.cubicTo(at(1.08849323, 0), at(0.86840689, 0), at(0.63149399, 0.07491100));
        path.cubicTo(at(0.37282392, 0.16905899), at(0.16906013, 0.37282401),
                     at(0.07491176, 0.63149399));
        path.cubicTo(at(0, 0.86840701), at(0, 1.08849299), at(0, kReach));
    };
    path.moveTo(l + kReach * r, t);
    corner(QPointF(rt, t), QPointF(-1, 0), QPointF(0, 1));  // top-right
    corner(QPointF(rt, b), QPointF(0, -1), QPointF(-1, 0)); // bottom-right
    corner(QPointF(l, b), QPointF(1, 0), QPointF(0, -1));   // bottom-left
    corner(QPointF(l, t), QPointF(0, 1), QPointF(1, 0));    // top-left
    path.closeSubpath();
    return path;
}

QPainterPath Shapes::capsule(const QRectF& rect)
{
    QPainterPath path;
    if (!rect.isValid())
        return path;
    const qreal r = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath Shapes::insetContinuousRoundedRect(const QRectF& rect, qreal radius, qreal inset)
{
    return continuousRoundedRect(rect.adjusted(inset, inset, -inset, -inset),
                                 std::max<qreal>(0, radius - inset));
}

} // namespace orvanta
