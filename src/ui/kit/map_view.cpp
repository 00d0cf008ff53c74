/*
 * Paints a map that repeats sideways and lets the user drag, scroll, pinch and double-click it.
 * The camera is a centre in world units, where the world is 1 by 1, and a zoom; input handlers
 * work out a new camera, and applyCamera() limits it and asks for a repaint. Painting picks
 * outlines for the zoom, draws the cached tiles and sends lacking ones to worker threads, whose
 * results bring on another paint. Workers get just a key, a pixel ratio and a shared outline set.
 * Framed pins stay framed across resizes until the user moves the map.
 */
#include "ui/kit/map_view.h"

#include "common/when_finished.h"
#include "platform/map/web_mercator.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// Up to these tile levels the coarse, then the low outlines suffice; beyond, the detailed ones.
constexpr double kLastCrudeLevel = 3;
constexpr double kLastLowLevel = 5;
constexpr qreal kFramePadding = 36;
constexpr qreal kPinHeight = 30;
constexpr qreal kPinRadius = 10;
constexpr qreal kDragThreshold = 3;

// Tiles kept per map (about 64 MB at most), and tiles drawn at once off the GUI thread.
constexpr int kCachedTiles = 256;
constexpr int kTilesInFlight = 24;

QFont pinTitleFont()
{
    return TextStyles::font(TextStyle::caption2, QFont::DemiBold);
}

} // namespace

MapView::MapView(QWidget* parent, std::shared_ptr<MapOutlines> outlines)
    : QWidget(parent)
    , m_outlines(std::move(outlines))
    , m_tiles(kCachedTiles)
{
    // Without tracking, move events come only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    setCursor(Qt::OpenHandCursor);
    // Promises Qt that painting covers every pixel, as the ocean fill does while the corners are
    // square.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    grabGesture(Qt::PinchGesture);
    fitCamera();
}

void MapView::setPins(QList<MapPin> pins)
{
    if (pins == m_pins)
        return;
    m_pins = std::move(pins);
    // Grouping at the largest circle's diameter keeps the circles of two groups from covering each
    // other much at any size.
    if (m_pinStyle)
        m_groups.setPins(m_pins, m_pinStyle->largestDiameter());
    if (m_framesPins)
        fitCamera();
    update();
}

void MapView::framePins()
{
    // The flag outlives this call, so later pin changes and resizes fit the camera again.
    m_framesPins = true;
    fitCamera();
}

void MapView::setCamera(QPointF center, double zoom)
{
    // Counts as a user move, so a later resize keeps this camera instead of framing the pins.
    applyCamera(center, zoom, true);
}

void MapView::setCornerRadius(qreal radius)
{
    m_cornerRadius = std::max<qreal>(0, radius);
    // Rounded corners leave some pixels unpainted, so the parent has to be drawn beneath them.
    setAttribute(Qt::WA_OpaquePaintEvent, m_cornerRadius == 0);
    update();
}

double MapView::scale() const
{
    return WebMercator::worldSize(m_zoom);
}

QPointF MapView::worldOrigin() const
{
    // The view's top left corner in world pixels. With a world of 1024 pixels, a centre at 0.5 and
    // a view 400 wide, x is 512 - 200 = 312; a screen position is the world pixel less this
    // origin.
    return m_center * scale() - QPointF(width() / 2.0, height() / 2.0);
}

double MapView::minimumZoom() const
{
    // The world is at least as tall as the map (across, it repeats), in the steps of the tiles.
    const double least = std::log2(std::max(1, height()) / WebMercator::kTileSize);
    // Rounds up, since rounding down would leave the world slightly shorter than the view: 1.3 is
    // 1331.2 steps, so it becomes 1332 / 1024.
    return std::ceil(least * MapTileKey::kZoomSteps) / MapTileKey::kZoomSteps;
}

void MapView::applyCamera(QPointF center, double zoom, bool byUser)
{
    // NaN or infinity would pass through the limits below and stay in the camera, so such a call
    // changes nothing.
    if (!std::isfinite(center.x()) || !std::isfinite(center.y()) || !std::isfinite(zoom))
        return;
    // In the steps of the tiles, so that a map at rest lays them pixel for pixel.
    const double newZoom =
        double(MapTileKey::zoomKeyOf(std::clamp(zoom, minimumZoom(), kMaxZoom))) /
        MapTileKey::kZoomSteps;
    const double s = WebMercator::worldSize(newZoom);
    // The map repeats sideways, so x keeps its fraction: 1.25 becomes 0.25 and -0.1 becomes 0.9.
    const double x = center.x() - std::floor(center.x());
    const double halfHeight = height() / 2.0 / s;
    // Keeps the view from going past the poles. A view 512 high on a world of 1024 pixels has a
    // half height of 0.25, so y stays within 0.25 and 0.75; a view as tall as the world is
    // centred.
    const double y = halfHeight >= 0.5 ? 0.5 : std::clamp(center.y(), halfHeight, 1.0 - halfHeight);
    // Cleared before the check for no change, so a drag stopped by the edge still ends the
    // framing.
    if (byUser)
        m_framesPins = false;
    const QPointF newCenter(x, y);
    if (newCenter == m_center && newZoom == m_zoom)
        return;
    m_center = newCenter;
    m_zoom = newZoom;
    update();
    Q_EMIT cameraChanged();
}

void MapView::fitCamera()
{
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    if (m_pins.isEmpty()) {
        // Without pins the world is fitted to the width: 1024 pixels wide gives zoom 2, unless the
        // height calls for more.
        applyCamera({0.5, 0.5}, std::log2(w / WebMercator::kTileSize), false);
        return;
    }
    // The corners start beyond the world and crossed over, so the first pin replaces both.
    QPointF low(2, 2);
    QPointF high(-1, -1);
    for (const MapPin& pin : m_pins) {
        const QPointF p = WebMercator::project(pin.latitude, pin.longitude);
        low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
        high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
    }
    const QRectF box(low, high);
    double zoom = kSinglePinZoom;
    // A single pin, or several at one spot, has no extent to fit and keeps the fixed zoom.
    if (box.width() > 0 || box.height() > 0) {
        // At least one pixel remains after the padding, so the logarithm below stays finite even
        // in a tiny view.
        const double across = std::max(1.0, w - 2 * kFramePadding);
        const double down = std::max(1.0, h - 2 * kFramePadding - kPinHeight);
        // Gives the world size in pixels at which the box just fits. With 400 pixels free and a
        // box 0.1 wide that is 4000, or a zoom of about 3.97. A direction without extent gets a
        // huge value so that the other one decides.
        const double fit = std::min(box.width() > 0 ? across / box.width() : 1e12,
                                    box.height() > 0 ? down / box.height() : 1e12);
        zoom = std::min(kSinglePinZoom, std::log2(fit / WebMercator::kTileSize));
    }
    // The shift of half a pin is in pixels and must become world units at the zoom that will be
    // shown, so the limits are applied here as well.
    const double s = WebMercator::worldSize(std::clamp(zoom, minimumZoom(), kMaxZoom));
    // Lower the centre by half a pin so that the pins' heads stay inside too.
    applyCamera(box.center() - QPointF(0, kPinHeight / 2 / s), zoom, false);
}

QPointF MapView::positionOf(double latitude, double longitude) const
{
    QPointF p = WebMercator::project(latitude, longitude);
    // Takes the copy of the pin nearest the centre: with the centre at 0.95, a pin at 0.05 moves
    // to 1.05 and appears just to the right.
    p.rx() -= std::round(p.x() - m_center.x());
    return p * scale() - worldOrigin();
}

std::pair<double, double> MapView::coordinateAt(QPointF position) const
{
    const QPointF world = (worldOrigin() + position) / scale();
    double longitude = WebMercator::longitudeAt(world.x());
    // Brings longitudes from neighbouring copies back into range: 190 gives 730, then 10, then
    // -170.
    longitude = std::fmod(longitude + 540.0, 360.0) - 180.0;
    return {WebMercator::latitudeAt(world.y()), longitude};
}

std::optional<QString> MapView::pinAt(QPointF position) const
{
    // Goes backwards because later pins are painted over earlier ones, so the topmost pin under
    // the pointer is found first.
    for (qsizetype i = m_pins.size() - 1; i >= 0; --i) {
        const MapPin& pin = m_pins[i];
        if (pinRect(pin, positionOf(pin.latitude, pin.longitude)).contains(position))
            return pin.id;
    }
    return std::nullopt;
}

OutlineResolution MapView::resolutionForZoom(double zoom)
{
    // Chosen by the whole zoom level of the tiles that are drawn.
    const double level = std::ceil(zoom - 1e-9);
    if (level <= kLastCrudeLevel)
        return OutlineResolution::crude;
    if (level <= kLastLowLevel)
        return OutlineResolution::low;
    return OutlineResolution::intermediate;
}

MapOutlines::SetPtr MapView::outlinesFor(OutlineResolution wanted)
{
    if (!m_outlines)
        return nullptr;
    if (auto set = m_outlines->cached(wanted))
        return set;
    // The insert succeeds once per resolution, so repeated paints don't start the same load again.
    if (!m_outlines->isUnavailable(wanted) && m_requested.insert(wanted).second) {
        // Read off the GUI thread; a map closed meanwhile is not called back.
        whenFinished(m_outlines->load(wanted), this,
                     [this](const MapOutlines::SetPtr&) { update(); });
    }
    // Meanwhile the nearest level that is at hand.
    const int w = int(wanted);
    for (int distance = 1; distance <= 2; ++distance) {
        // At equal distance the lower enum value is tried first.
        for (int candidate : {w - distance, w + distance}) {
            if (candidate < 0 || candidate > int(OutlineResolution::intermediate))
                continue;
            if (auto set = m_outlines->cached(OutlineResolution(candidate)))
                return set;
        }
    }
    return nullptr;
}

const QImage* MapView::cachedTile(const MapTileKey& key) const
{
    // The cache keeps ownership and may drop the image at a later insert, so the pointer is for
    // use at once. Looking a tile up also marks it as recently used.
    return m_tiles.object(key.packed());
}

void MapView::requestTile(const MapTileKey& key, const MapOutlines::SetPtr& set)
{
    const std::uint64_t id = key.packed();
    // A request beyond the limit is dropped, not queued: the repaint after a finished tile asks
    // again, by then for what is in view at that moment.
    if (m_rendering.contains(id) || m_rendering.size() >= kTilesInFlight)
        return;
    m_rendering.insert(id);
    const qreal dpr = devicePixelRatioF();
    // The task holds its own reference to the outline set, which keeps the outlines alive while it
    // draws.
    whenFinished(QtConcurrent::run([set, key, dpr] { return MapTiles::render(*set, key, dpr); }),
                 this, [this, id](QImage tile) {
                     m_rendering.remove(id);
                     // The cache owns the new image and throws out the least recently used ones
                     // when full.
                     m_tiles.insert(id, new QImage(std::move(tile)));
                     update();
                 });
}

QList<MapView::PlacedTile> MapView::visibleTiles(int zoomKey, OutlineResolution resolution) const
{
    QList<PlacedTile> placed;
    const double s = scale();
    const QPointF origin = worldOrigin();
    // The view and the tiles of that zoom, in world units.
    const double left = origin.x() / s;
    const double right = (origin.x() + width()) / s;
    const double top = origin.y() / s;
    const double bottom = (origin.y() + height()) / s;
    const double tileWorld =
        MapTiles::kTileSize / WebMercator::worldSize(double(zoomKey) / MapTileKey::kZoomSteps);
    // At a fractional zoom the last tile reaches past the world's edge: a tile width of 0.3 gives
    // 4 tiles. The small term keeps an exact 4 from becoming 5.
    const int count = int(std::ceil(1.0 / tileWorld - 1e-9));
    const int firstRow = std::max(0, int(std::floor(top / tileWorld)));
    const int lastRow = std::min(count - 1, int(std::floor(bottom / tileWorld)));
    // The size of a tile on screen: 256 for the current zoom, but 512 for tiles of zoom 2 shown at
    // zoom 3.
    const double shown = tileWorld * s;
    // Each copy of the world across the view; tiles are clear where there is no land, so the
    // last, partly empty column of one copy may overlap the next copy's first.
    for (int copy = int(std::floor(left)); copy <= int(std::floor(right)); ++copy) {
        // Columns are counted within one copy of the world. With tiles 0.25 wide and a view from
        // -0.1 to 0.4, copy -1 shows column 3 and copy 0 shows columns 0 and 1.
        const int firstColumn =
            std::max(0, int(std::floor((std::max(left, double(copy)) - copy) / tileWorld)));
        const int lastColumn =
            std::min(count - 1, int(std::floor((std::min(right, copy + 1.0) - copy) / tileWorld)));
        for (int row = firstRow; row <= lastRow; ++row)
            for (int column = firstColumn; column <= lastColumn; ++column)
                placed.append({{zoomKey, column, row, resolution},
                               QRectF((copy + column * tileWorld) * s - origin.x(),
                                      row * tileWorld * s - origin.y(), shown, shown)});
    }
    return placed;
}

bool MapView::paintTiles(QPainter& painter, const MapOutlines::SetPtr& set)
{
    const int zoomKey = MapTileKey::zoomKeyOf(m_zoom);
    const QList<PlacedTile> tiles = visibleTiles(zoomKey, set->resolution);
    // What this zoom lacks, nearest the centre first.
    const QPointF middle(width() / 2.0, height() / 2.0);
    // Collected before painting and requested after it, so that the order of the requests is free
    // of the order of drawing.
    QList<std::pair<double, MapTileKey>> missing;
    for (const PlacedTile& tile : tiles)
        if (!cachedTile(tile.key)) {
            const QPointF offset = tile.target.center() - middle;
            missing.append({std::hypot(offset.x(), offset.y()), tile.key});
        }

    painter.save();
    // While this zoom lacks tiles, the last complete one lies beneath, scaled.
    if (!missing.isEmpty() && m_lastComplete &&
        *m_lastComplete != std::pair(zoomKey, set->resolution)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Tiles of the earlier zoom that the cache has since dropped are skipped, and nothing asks
        // for them again.
        for (const PlacedTile& tile : visibleTiles(m_lastComplete->first, m_lastComplete->second))
            if (const QImage* image = cachedTile(tile.key))
                painter.drawImage(tile.target, *image);
    }
    // This zoom's tiles pixel for pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Corners are rounded to whole positions, so tiles are copied instead of resampled and stay
    // sharp.
    for (const PlacedTile& tile : tiles)
        if (const QImage* image = cachedTile(tile.key))
            painter.drawImage(tile.target.topLeft().toPoint(), *image);
    painter.restore();

    if (missing.isEmpty()) {
        // Remembers which zoom and resolution covered the view, for use beneath the next zoom
        // while it fills up.
        m_lastComplete = std::pair(zoomKey, set->resolution);
        return true;
    }
    // The order matters because requestTile() turns requests away once its limit is reached; the
    // middle of the view should win the places.
    std::sort(missing.begin(), missing.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, key] : missing)
        requestTile(key, set);
    return false;
}

void MapView::paintAttribution(QPainter& painter)
{
    const QFont font = TextStyles::systemFont(9);
    const QFontMetricsF metrics(font);
    const QString text = MapOutlines::attribution();
    const qreal textWidth = metrics.horizontalAdvance(text);
    // Rounder corners push the text inward to keep it clear of the curve: a radius of 20 gives 10,
    // and it is at least 4.
    const qreal inset = std::max<qreal>(4, m_cornerRadius / 2);
    const QRectF box(width() - textWidth - 8 - inset,
                     height() - m_bottomInset - metrics.height() - 2 - inset, textWidth + 8,
                     metrics.height() + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(black(0.35));
    painter.drawRoundedRect(box, 3, 3);
    painter.setFont(font);
    painter.setPen(white(0.6));
    painter.drawText(box, Qt::AlignCenter, text);
}

void MapView::paintPin(QPainter& painter, const MapPin& pin, QPointF tip) const
{
    // The centre of the head lies 20 above the tip, so its top is the full pin height of 30 above.
    const QPointF head(tip.x(), tip.y() - kPinHeight + kPinRadius);
    QPainterPath balloon;
    balloon.addEllipse(head, kPinRadius, kPinRadius);
    QPainterPath point;
    point.moveTo(tip);
    // The point's upper corners lie 6 across and 6 down from the head's centre, about 8.5 away and
    // so inside its radius of 10; the two shapes join without a gap.
    point.lineTo(head + QPointF(-kPinRadius * 0.6, kPinRadius * 0.6));
    point.lineTo(head + QPointF(kPinRadius * 0.6, kPinRadius * 0.6));
    point.closeSubpath();
    // Joined into one outline, so the border runs round the whole pin and not across it.
    balloon = balloon.united(point);

    painter.setPen(QPen(black(0.35), 1));
    painter.setBrush(Theme::systemRed());
    painter.drawPath(balloon);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white());
    painter.drawEllipse(head, kPinRadius * 0.38, kPinRadius * 0.38);

    if (pin.title.isEmpty())
        return;
    const QFont font = pinTitleFont();
    QPainterPath text;
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(pin.title);
    text.addText(QPointF(tip.x() - width / 2, tip.y() + 4 + metrics.ascent()), font, pin.title);
    // A dark halo keeps the title readable on land and sea alike.
    painter.setPen(QPen(black(0.7), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(text);
    // Filled after the halo, because the halo's stroke also covers the inner edges of the letters.
    painter.setPen(Qt::NoPen);
    painter.setBrush(white());
    painter.drawPath(text);
}

QRectF MapView::pinRect(const MapPin& pin, QPointF tip) const
{
    // Uses the same sizes and the same 4-pixel gap above the title as paintPin(); change both
    // together, or hits will no longer match what is drawn.
    QRectF rect(tip.x() - kPinRadius, tip.y() - kPinHeight, 2 * kPinRadius, kPinHeight);
    if (!pin.title.isEmpty()) {
        const QFontMetricsF metrics(pinTitleFont());
        const qreal width = metrics.horizontalAdvance(pin.title);
        rect = rect.united(QRectF(tip.x() - width / 2, tip.y() + 4, width, metrics.height()));
    }
    return rect;
}

void MapView::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    QImage layer;
    QPainter direct;
    QPainter* painter = &direct;
    QPainter layerPainter;
    // The layer has device pixels, so rounding the corners costs no sharpness.
    if (m_cornerRadius > 0) {
        // Drawn apart, then laid in through a rounded shape, so the corners are smooth.
        layer = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layerPainter.begin(&layer);
        painter = &layerPainter;
    } else {
        direct.begin(this);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillRect(rect(), MapTiles::ocean());

    const OutlineResolution wanted = resolutionForZoom(m_zoom);
    const MapOutlines::SetPtr set = outlinesFor(wanted);
    // Without outlines only the ocean is shown beneath the pins.
    const bool complete = set && paintTiles(*painter, set);
    // Set only when the wanted outlines themselves cover the view; a finished picture from a
    // neighbouring resolution doesn't count.
    m_drawnResolution =
        complete && set->resolution == wanted ? std::optional(wanted) : std::nullopt;
    if (m_pinStyle)
        paintGroups(*painter);
    else
        for (const MapPin& pin : m_pins)
            paintPin(*painter, pin, positionOf(pin.latitude, pin.longitude));
    // Drawn after the pins, so that none can cover the attribution; the controls go on top of
    // both.
    if (set)
        paintAttribution(*painter);
    if (m_showsControls)
        paintControls(*painter);

    if (m_cornerRadius > 0) {
        // Painting on the layer has to end before the layer is used as a brush.
        layerPainter.end();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        QBrush brush(layer);
        brush.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        p.setBrush(brush);
        p.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The zoom and y limits depend on the height, so even a camera the user chose must pass
    // through them again.
    if (m_framesPins)
        fitCamera();
    else
        applyCamera(m_center, m_zoom, false);
}

void MapView::zoomAround(QPointF position, double newZoom)
{
    const QPointF world = (worldOrigin() + position) / scale();
    // Limited and rounded just as in applyCamera(): a centre worked out for any other zoom would
    // let the point under the pointer slip.
    const double clamped =
        double(MapTileKey::zoomKeyOf(std::clamp(newZoom, minimumZoom(), kMaxZoom))) /
        MapTileKey::kZoomSteps;
    const double s = WebMercator::worldSize(clamped);
    // Keeps the world point under `position` in place. For a point at 0.5 lying 100 pixels right
    // of the middle, the centre is about 0.402 on a world of 1024 pixels and moves to about 0.451
    // on one of 2048.
    applyCamera(world - (position - QPointF(width() / 2.0, height() / 2.0)) / s, clamped, true);
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_showsControls) {
        const QPointF middle(width() / 2.0, height() / 2.0);
        // Returns before a drag start is stored, so the release after a press on a control is no
        // click on the map.
        if (zoomInRect().contains(event->position())) {
            zoomAround(middle, m_zoom + 1);
            return;
        }
        if (zoomOutRect().contains(event->position())) {
            zoomAround(middle, m_zoom - 1);
            return;
        }
    }
    m_dragStart = event->position();
    m_dragLast = event->position();
    m_dragging = false;
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragStart || !(event->buttons() & Qt::LeftButton))
        return;
    // Small tremors still count as a click: a move of 1 across and 1 down adds up to 2 and is
    // ignored, while 2 and 1 make 3 and start the drag.
    if (!m_dragging && (event->position() - *m_dragStart).manhattanLength() < kDragThreshold)
        return;
    if (!m_dragging) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    // The first step is measured from the press, so the distance spent on the threshold isn't
    // lost.
    const QPointF delta = event->position() - m_dragLast;
    m_dragLast = event->position();
    // The centre moves against the pointer, so the ground follows the hand.
    applyCamera(m_center - delta / scale(), m_zoom, true);
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Read before the drag state is cleared; clickAt() then runs with that state already
        // reset.
        const bool clicked = m_dragStart && !m_dragging;
        m_dragStart.reset();
        if (m_dragging)
            setCursor(Qt::OpenHandCursor);
        m_dragging = false;
        if (clicked)
            clickAt(event->position());
    }
    QWidget::mouseReleaseEvent(event);
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A quick second press on a control is one more press of it.
    if (m_showsControls &&
        (zoomInRect().contains(event->position()) || zoomOutRect().contains(event->position()))) {
        mousePressEvent(event);
        return;
    }
    // No drag start is stored here, so the release that ends the double click isn't taken for a
    // second click.
    zoomAround(event->position(), m_zoom + 1);
}

void MapView::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120 units and changes the zoom by half a level. Devices that report
    // only pixels get one step for 100 of them.
    double steps = event->angleDelta().y() / 120.0;
    if (steps == 0 && !event->pixelDelta().isNull())
        steps = event->pixelDelta().y() / 100.0;
    if (steps != 0)
        zoomAround(event->position(), m_zoom + steps * 0.5);
    // Accepted even at the zoom limits, so a scroll area around the map doesn't start scrolling.
    event->accept();
}

bool MapView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a change in scale: 0.1 means 1.1 times, or about 0.14 of a
            // level. The lower bound keeps the logarithm's argument positive.
            zoomAround(mapFromGlobal(gesture->globalPosition()),
                       m_zoom + std::log2(std::max(0.01, 1 + gesture->value())));
            return true;
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // Other changes of the pinch, such as its angle, leave the zoom alone, but the gesture
            // is accepted all the same.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAround(mapFromGlobal(pinch->centerPoint()),
                           m_zoom + std::log2(std::max(0.01, pinch->scaleFactor())));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace orvanta
