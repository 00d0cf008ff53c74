// The counted pins, their groups, the controls and regions of MapView.

#include "platform/map/web_mercator.h"
#include "ui/kit/map_view.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvanta {

namespace {

constexpr double kEarthCircumference = 40'075'016.686; // metres along the equator
constexpr qreal kControlSize = 30;
constexpr qreal kControlInset = 10;
constexpr qreal kScaleBarMax = 110;

QFont countFont(qreal size)
{
    QFont font = TextStyles::systemFont(size);
    font.setBold(true);
    return font;
}

// The shadowed circle of a pin, drawn once per diameter and device pixel ratio.
QImage pinSprite(const MapPinStyle& style, qreal diameter, qreal dpr)
{
    // The margin must hold the outermost shadow ring, or the image edge would cut it. With
    // diameter 30, shadowRadius 4 and offset (0, 2) the margin is 10 and the side 50: the widest
    // ring reaches 15 + 2 + 2 = 19 below the centre, within the 25 available.
    const qreal margin = style.shadowRadius * 2 + std::max(std::fabs(style.shadowOffset.x()),
                                                           std::fabs(style.shadowOffset.y()));
    const qreal side = diameter + 2 * margin;
    QImage image(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    // The image is sized in device pixels. Setting the ratio before the painter opens lets all the
    // drawing below use logical units.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const QPointF centre(side / 2, side / 2);
    // The shadow: rings fading outward approximate a blur of `shadowRadius`.
    const int rings = std::max(1, int(std::ceil(style.shadowRadius * 2)));
    // The rings overlap, so their alpha adds up towards the middle and thins out at the rim. A
    // shadowRadius of 4 gives 8 rings, from 2 outside the circle's edge to 1.5 inside it, each
    // with a fifth of the shadow's alpha.
    for (int i = rings; i >= 1; --i) {
        const qreal spread = style.shadowRadius * qreal(i) / rings;
        QColor c = style.shadow;
        c.setAlphaF(style.shadow.alphaF() / rings * 1.6);
        p.setBrush(c);
        p.drawEllipse(centre + style.shadowOffset, diameter / 2 + spread - style.shadowRadius / 2,
                      diameter / 2 + spread - style.shadowRadius / 2);
    }
    p.setBrush(style.fill);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
    return image;
}

} // namespace

void MapView::setPinStyle(std::optional<MapPinStyle> style)
{
    m_pinStyle = std::move(style);
    // Sprites are keyed by diameter alone, so ones kept from the previous style would show its
    // colours and shadow.
    m_pinSprites.clear();
    if (m_pinStyle)
        m_groups.setPins(m_pins, m_pinStyle->largestDiameter());
    update();
}

void MapView::setShowsControls(bool shows)
{
    m_showsControls = shows;
    update();
}

void MapView::setBottomInset(qreal inset)
{
    m_bottomInset = std::max<qreal>(0, inset);
    update();
}

void MapView::holdCamera()
{
    // Only the flag changes: no repaint and no cameraChanged, since the view itself stays as it
    // is.
    m_framesPins = false;
}

void MapView::setRegion(double latitude, double longitude, double metresNorthSouth,
                        double metresEastWest)
{
    // A NaN or infinite coordinate leaves both the camera and the automatic framing untouched.
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return;
    const double lat = std::clamp(latitude, -WebMercator::kMaxLatitude, WebMercator::kMaxLatitude);
    const double metresPerDegree = kEarthCircumference / 360.0;
    const double halfLat = std::max(1e-6, metresNorthSouth / 2 / metresPerDegree);
    // Mercator stretches latitude unevenly, so both edges are projected rather than scaling the
    // height linearly. The 89 degree limits keep an edge off the pole, where the projection runs
    // to infinity.
    const double spanY = std::fabs(WebMercator::projectY(std::min(89.0, lat + halfLat)) -
                                   WebMercator::projectY(std::max(-89.0, lat - halfLat)));
    // Parallels shorten with the cosine of the latitude: at 60 degrees it is 0.5, so the same
    // metres take up twice the share of the world's width that they do at the equator.
    const double cosine = std::max(1e-6, std::cos(lat * std::numbers::pi / 180.0));
    const double spanX = std::max(1e-12, metresEastWest / (kEarthCircumference * cosine));
    // Pixels per world width. The smaller ratio wins so that both spans fit, and the other
    // direction shows more than asked. The lower bounds keep the logarithm finite for a widget
    // without a size or a region without an extent.
    const double fit =
        std::min(std::max(1, width()) / spanX, std::max(1, height()) / std::max(1e-12, spanY));
    applyCamera(WebMercator::project(lat, longitude), std::log2(fit / WebMercator::kTileSize),
                true);
}

QRectF MapView::visibleWorld() const
{
    const double s = scale();
    return QRectF(worldOrigin() / s, QSizeF(width() / s, height() / s));
}

void MapView::paintGroups(QPainter& painter)
{
    const MapPinStyle& style = *m_pinStyle;
    const int level = MapPinGroups::levelFor(m_zoom);
    const QList<MapPinGroup>& groups = m_groups.groups(level);
    // A margin of a pin, so pins at the edges are drawn partly.
    const double margin = style.largestDiameter() / scale();
    const QRectF area = visibleWorld().adjusted(-margin, -margin, margin, margin);
    QList<std::pair<qsizetype, double>> shown;
    m_groups.forEachIn(level, area, [&](qsizetype g, double shift) { shown.append({g, shift}); });
    // Larger counts on top.
    std::stable_sort(shown.begin(), shown.end(), [&](const auto& a, const auto& b) {
        return groups[a.first].count < groups[b.first].count;
    });
    const qreal dpr = devicePixelRatioF();
    const double s = scale();
    const QPointF origin = worldOrigin();
    for (const auto& [g, shift] : shown) {
        const MapPinGroup& group = groups[g];
        const MapPinStyle::Step& step = style.stepFor(group.count);
        // Quarter-pixel steps make a float diameter usable as a key: 30.0 and 30.1 both give 120
        // and share a sprite, while 30.25 gives 121.
        const int key = int(std::lround(step.diameter * 4));
        auto sprite = m_pinSprites.find(key);
        if (sprite == m_pinSprites.end())
            sprite = m_pinSprites.insert(key, pinSprite(style, step.diameter, dpr));
        // World units to widget pixels, on the world copy given by shift. With x 0.5, shift 1, a
        // scale of 1024 and an origin of 1200 the centre lands at 1536 - 1200 = 336.
        const QPointF centre = (group.world + QPointF(shift, 0)) * s - origin;
        const QSizeF spriteSize = QSizeF(sprite->size()) / dpr;
        painter.drawImage(
            QPointF(centre.x() - spriteSize.width() / 2, centre.y() - spriteSize.height() / 2),
            *sprite);
        painter.setFont(countFont(step.fontSize));
        painter.setPen(style.text);
        // The disc sits in the middle of its sprite whatever the shadow offset, so the count is
        // centred on the same point.
        const QRectF circle(centre.x() - step.diameter / 2, centre.y() - step.diameter / 2,
                            step.diameter, step.diameter);
        painter.drawText(circle, Qt::AlignCenter, QString::number(group.count));
    }
}

QList<QStringList> MapView::visiblePinGroups()
{
    QList<QStringList> out;
    if (!m_pinStyle)
        return out;
    const int level = MapPinGroups::levelFor(m_zoom);
    const QList<MapPinGroup>& groups = m_groups.groups(level);
    // No margin here, unlike in paintGroups: a circle that only pokes in from beyond the edge is
    // painted but not listed. Members are indexes into m_pins, so the groups must have been built
    // from the current list.
    m_groups.forEachIn(level, visibleWorld(), [&](qsizetype g, double) {
        QStringList ids;
        for (qsizetype member : groups[g].members)
            ids.append(m_pins[member].id);
        out.append(ids);
    });
    return out;
}

std::optional<qsizetype> MapView::groupAt(QPointF position)
{
    if (!m_pinStyle)
        return std::nullopt;
    const int level = MapPinGroups::levelFor(m_zoom);
    const QList<MapPinGroup>& groups = m_groups.groups(level);
    const double s = scale();
    // Half the largest diameter bounds the search to every circle that could cover the point; the
    // callback then tests each candidate against its own radius.
    const double reach = m_pinStyle->largestDiameter() / 2 / s;
    const QPointF world = (worldOrigin() + position) / s;
    std::optional<qsizetype> best;
    m_groups.forEachIn(level, QRectF(world - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)),
                       [&](qsizetype g, double shift) {
                           const qreal radius = m_pinStyle->stepFor(groups[g].count).diameter / 2;
                           const QPointF centre = (groups[g].world + QPointF(shift, 0)) * s;
                           // Compared in pixels, since the diameters are in pixels. The shadow
                           // around a circle does not count as a hit.
                           const QPointF offset = centre - (world * s);
                           if (std::hypot(offset.x(), offset.y()) > radius)
                               return;
                           // The one drawn on top: the largest count.
                           if (!best || groups[g].count > groups[*best].count)
                               best = g;
                       });
    return best;
}

void MapView::clickAt(QPointF position)
{
    if (!m_pinStyle) {
        if (const auto id = pinAt(position))
            Q_EMIT pinClicked(*id);
        return;
    }
    const auto g = groupAt(position);
    if (!g)
        return;
    // A copy, so it stays valid if a slot on pinClicked replaces the pins or the camera moves to
    // another level.
    const MapPinGroup group = m_groups.groups(MapPinGroups::levelFor(m_zoom))[*g];
    if (group.members.size() == 1 || m_zoom >= kMaxZoom)
        Q_EMIT pinClicked(m_pins[group.members.first()].id);
    else
        frameGroup(group);
}

void MapView::frameGroup(const MapPinGroup& group)
{
    // The group's places, taken on the copy of the world nearest its anchor.
    QPointF low(1e9, 1e9);
    QPointF high(-1e9, -1e9);
    for (qsizetype member : group.members) {
        QPointF p = WebMercator::project(m_pins[member].latitude, m_pins[member].longitude);
        // Moves the pin by whole worlds to the copy nearest the anchor. With the anchor at 0.98
        // and a pin at 0.01 the difference rounds to -1 and the pin becomes 1.01, so the box is
        // 0.03 wide instead of spanning nearly the whole world.
        p.rx() -= std::round(p.x() - group.world.x());
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    const QRectF box(low, high);
    // Leaves one largest diameter free on each side, so circles at the box's edge are not cut off.
    const double pad = m_pinStyle->largestDiameter() * 2;
    const double across = std::max(1.0, width() - pad);
    const double down = std::max(1.0, height() - pad);
    double zoom = m_zoom + 2; // places at one spot: closer
    if (box.width() > 0 || box.height() > 0) {
        // A direction without extent gets a huge ratio, so the other one decides; this also avoids
        // dividing by zero.
        const double fit = std::min(box.width() > 0 ? across / box.width() : 1e12,
                                    box.height() > 0 ? down / box.height() : 1e12);
        // Asks for at least one level closer, so that a click visibly zooms in: from zoom 4 a fit
        // of 4.3 becomes 5, while a fit of 7.2 is used as it is.
        zoom = std::max(m_zoom + 1, std::log2(fit / WebMercator::kTileSize));
    }
    applyCamera(box.center(), zoom, true);
}

QRectF MapView::zoomInRect() const
{
    if (!m_showsControls)
        return {};
    // At a width of 400 this covers x 360 to 390 and y 10 to 40. The zoom-out button and the
    // compass are derived from it, at y 40 to 70 and 78 to 108, so moving this one moves all
    // three.
    return QRectF(width() - kControlInset - kControlSize, kControlInset, kControlSize,
                  kControlSize);
}

QRectF MapView::zoomOutRect() const
{
    if (!m_showsControls)
        return {};
    return zoomInRect().translated(0, kControlSize);
}

QRectF MapView::compassRect() const
{
    if (!m_showsControls)
        return {};
    return zoomOutRect().translated(0, kControlSize + 8);
}

std::pair<QString, qreal> MapView::scaleBar() const
{
    const double latitude = WebMercator::latitudeAt(m_center.y());
    // Holds for the centre's latitude only, as Mercator's scale varies from north to south.
    const double metresPerPixel =
        kEarthCircumference * std::cos(latitude * std::numbers::pi / 180.0) / scale();
    // Written as a negation so that NaN is caught as well as zero and negative values.
    if (!(metresPerPixel > 0))
        return {QString(), 0};
    // The longest round length (1, 2 or 5 times a power of ten) that fits.
    const double most = kScaleBarMax * metresPerPixel;
    double length = std::pow(10.0, std::floor(std::log10(most)));
    // The larger factor is tried first. If 3400 m fit, the power of ten is 1000, 5000 is too long
    // and 2000 fits, giving "2 km"; if 1500 m fit, it stays at 1 km. The bar thus comes out
    // between about 44 and 110 pixels long.
    for (double factor : {5.0, 2.0})
        if (length * factor <= most) {
            length *= factor;
            break;
        }
    const QString text = length >= 1000 ? QStringLiteral("%1 km").arg(length / 1000)
                                        : QStringLiteral("%1 m").arg(length);
    return {text, length / metresPerPixel};
}

void MapView::paintControls(QPainter& painter)
{
    painter.save();
    // The two buttons touch, so their union is a single plate whose middle is the shared edge
    // where the divider goes.
    const QRectF stepper = zoomInRect().united(zoomOutRect());
    painter.setPen(QPen(white(0.15), 1));
    painter.setBrush(black(0.55));
    painter.drawRoundedRect(stepper, 7, 7);
    painter.drawLine(QPointF(stepper.left() + 6, stepper.center().y()),
                     QPointF(stepper.right() - 6, stepper.center().y()));
    painter.setPen(QPen(white(0.9), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (const QRectF& r : {zoomInRect(), zoomOutRect()}) {
        const QPointF c = r.center();
        painter.drawLine(c - QPointF(6, 0), c + QPointF(6, 0));
        // Both buttons get the horizontal stroke; the vertical one turns the upper into a plus.
        if (r == zoomInRect())
            painter.drawLine(c - QPointF(0, 6), c + QPointF(0, 6));
    }

    // The compass: the map is always north up.
    const QRectF compass = compassRect();
    painter.setPen(QPen(white(0.15), 1));
    painter.setBrush(black(0.55));
    painter.drawEllipse(compass);
    const QPointF c = compass.center();
    QPainterPath north;
    north.moveTo(c + QPointF(0, -10));
    north.lineTo(c + QPointF(4, 0));
    north.lineTo(c + QPointF(-4, 0));
    north.closeSubpath();
    QPainterPath south;
    south.moveTo(c + QPointF(0, 10));
    south.lineTo(c + QPointF(4, 0));
    south.lineTo(c + QPointF(-4, 0));
    south.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::systemRed());
    painter.drawPath(north);
    painter.setBrush(white(0.7));
    painter.drawPath(south);

    // The scale bar, bottom left.
    const auto [text, length] = scaleBar();
    if (length > 0) {
        const QFont font = TextStyles::systemFont(10);
        const QFontMetricsF metrics(font);
        const QPointF start(kControlInset + 4, height() - m_bottomInset - kControlInset - 4);
        painter.setFont(font);
        // A wider dark stroke beneath the light one keeps the bar readable on light and dark
        // ground.
        painter.setPen(QPen(black(0.7), 3));
        painter.drawLine(start, start + QPointF(length, 0));
        painter.setPen(QPen(white(0.9), 1.5));
        painter.drawLine(start, start + QPointF(length, 0));
        painter.drawLine(start, start - QPointF(0, 5));
        painter.drawLine(start + QPointF(length, 0), start + QPointF(length, -5));
        painter.setPen(white(0.9));
        // The baseline is raised by the descent, so the lowest letters end 7 pixels above the bar
        // and clear its 5 pixel end ticks.
        painter.drawText(start + QPointF(0, -7 - metrics.descent()), text);
    }
    painter.restore();
}

} // namespace orvanta
