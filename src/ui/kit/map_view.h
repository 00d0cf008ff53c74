#pragma once

#include "platform/map/map_outlines.h"
#include "ui/kit/map_pin_groups.h"
#include "ui/kit/map_tiles.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QSet>

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>

namespace orvanta {

// An offline map: the world's land, lakes and national borders in the Web-Mercator projection,
// with pins. The user pans by dragging and zooms with the wheel, a pinch or a double-click.
// Until the user moves it, the map frames its pins (the whole world without pins); the outlines'
// level of detail follows the zoom, each read once per run off the GUI thread. Without the
// outline data it shows a plain plate with the pins. The outlines are drawn into tiles off the
// GUI thread and kept; a frame only lays the tiles (or, until they are ready, coarser ones).
//
// Screens that need more subclass it: paintPin and pinRect decide a pin's look and extent,
// pinAt finds the pin under a point. With a counted pin style (setPinStyle) pins are circles
// with their counts, and pins that would overlap on screen draw as one with the summed count;
// a click on it zooms to its places (at the deepest zoom, where they cannot part, it says
// pinClicked for its first pin), a click on a single pin says pinClicked. Optional controls
// (setShowsControls): a zoom stepper, a compass (the map is always north up) and a scale bar.
class MapView : public QWidget {
    Q_OBJECT
public:
    // The deepest zoom the offline outlines draw sensibly: their points lie about a kilometre
    // apart, so closer in a coast turns into bare wedges and then an empty plate. Every way of
    // zooming (pins, groups, regions, wheel, double-click, pinch, stepper) stops here.
    static constexpr double kMaxZoom = 11;
    // The zoom of a single pin framed alone: a country around it.
    static constexpr double kSinglePinZoom = 5.5;

    explicit MapView(QWidget* parent = nullptr,
                     std::shared_ptr<MapOutlines> outlines = MapOutlines::shared());

    const QList<MapPin>& pins() const { return m_pins; }
    // Replaces the pins; a map the user has not moved frames them.
    void setPins(QList<MapPin> pins);

    // Shows every pin (the whole world without pins) and forgets the user's moves.
    void framePins();
    // The camera: the centre in world units (see WebMercator) and the zoom.
    QPointF center() const { return m_center; }
    double zoom() const { return m_zoom; }
    void setCamera(QPointF center, double zoom);
    // Whether the camera is the automatic one that frames the pins.
    bool isFramingPins() const { return m_framesPins; }

    // Shows a region around a coordinate, at least this many metres from north to south and from
    // west to east (more where that is closer than kMaxZoom), as a move of the user's (new pins do
    // not move it).
    void setRegion(double latitude, double longitude, double metresNorthSouth,
                   double metresEastWest);
    // Keeps the camera where it is when the pins change next, without moving it.
    void holdCamera();

    // Counted pins in this style, grouped where they overlap; absent: single balloon pins.
    void setPinStyle(std::optional<MapPinStyle> style);
    const std::optional<MapPinStyle>& pinStyle() const { return m_pinStyle; }
    // The groups drawn at the current zoom (counted style only): for each, its pins' ids.
    QList<QStringList> visiblePinGroups();
    // Room kept free at the bottom (under a panel laid over the map) for the scale bar and the
    // attribution.
    void setBottomInset(qreal inset);
    // The zoom stepper, compass and scale bar.
    void setShowsControls(bool shows);
    // The controls' areas, in widget coordinates (empty without controls).
    QRectF zoomInRect() const;
    QRectF zoomOutRect() const;
    QRectF compassRect() const;
    // The scale bar's text ("500 m", "2 km", …) and length in pixels at the current camera.
    std::pair<QString, qreal> scaleBar() const;

    // Rounds the map's corners (0: square).
    void setCornerRadius(qreal radius);

    // Where a coordinate is drawn, in widget coordinates (on the copy of the world nearest the
    // centre).
    QPointF positionOf(double latitude, double longitude) const;
    // The coordinate under a point of the widget.
    std::pair<double, double> coordinateAt(QPointF position) const;
    // The topmost pin under a point of the widget.
    std::optional<QString> pinAt(QPointF position) const;

    // The level of detail for a zoom, and the one the last frame was drawn with: absent when it
    // showed the plain plate or was still waiting for some of its tiles.
    static OutlineResolution resolutionForZoom(double zoom);
    std::optional<OutlineResolution> drawnResolution() const { return m_drawnResolution; }

    double minimumZoom() const;

    QSize sizeHint() const override { return {400, 300}; }

Q_SIGNALS:
    void cameraChanged();
    // A single pin was clicked (not dragged).
    void pinClicked(const QString& id);

protected:
    // Draws a pin whose point is at `tip`.
    virtual void paintPin(QPainter& painter, const MapPin& pin, QPointF tip) const;
    // The area a pin covers, for finding it under the pointer.
    virtual QRectF pinRect(const MapPin& pin, QPointF tip) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    double scale() const;
    QPointF worldOrigin() const; // world point at the widget's top-left corner, in pixels
    void applyCamera(QPointF center, double zoom, bool byUser);
    void zoomAround(QPointF position, double newZoom);
    void fitCamera();
    MapOutlines::SetPtr outlinesFor(OutlineResolution resolution);
    // Lays the visible tiles; true when every one was ready at the set's resolution.
    bool paintTiles(QPainter& painter, const MapOutlines::SetPtr& set);
    // The tiles of a zoom that the view shows, and where (scaled to the current zoom).
    struct PlacedTile {
        MapTileKey key;
        QRectF target;
    };
    QList<PlacedTile> visibleTiles(int zoomKey, OutlineResolution resolution) const;
    const QImage* cachedTile(const MapTileKey& key) const;
    void requestTile(const MapTileKey& key, const MapOutlines::SetPtr& set);
    void paintAttribution(QPainter& painter);
    void paintGroups(QPainter& painter);
    void paintControls(QPainter& painter);
    // The group under a point (counted style), with the shift of its world copy.
    std::optional<qsizetype> groupAt(QPointF position);
    void clickAt(QPointF position);
    void frameGroup(const MapPinGroup& group);
    QRectF visibleWorld() const;

    std::shared_ptr<MapOutlines> m_outlines;
    std::set<OutlineResolution> m_requested;
    QList<MapPin> m_pins;
    QPointF m_center{0.5, 0.5};
    double m_zoom = 0;
    bool m_framesPins = true;
    qreal m_cornerRadius = 0;
    std::optional<OutlineResolution> m_drawnResolution;
    mutable QCache<std::uint64_t, QImage> m_tiles; // looking a tile up marks it as used
    QSet<std::uint64_t> m_rendering;
    // The last zoom whose view was complete: laid beneath while a new zoom's tiles are drawn.
    std::optional<std::pair<int, OutlineResolution>> m_lastComplete;
    std::optional<MapPinStyle> m_pinStyle;
    MapPinGroups m_groups;
    mutable QHash<int, QImage> m_pinSprites; // a shadowed circle per diameter
    bool m_showsControls = false;
    qreal m_bottomInset = 0;
    std::optional<QPointF> m_dragStart;
    QPointF m_dragLast;
    bool m_dragging = false;
};

} // namespace orvanta
