#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace orvanta {

// A place marked on a map. `count` is what a counted pin shows (the photos of a place).
struct MapPin {
    QString id;
    double latitude = 0;
    double longitude = 0;
    QString title;
    int count = 0;

    friend bool operator==(const MapPin&, const MapPin&) = default;
};

// How a map draws counted pins: a filled circle with the count on it and a soft shadow, sized
// by the count.
struct MapPinStyle {
    struct Step {
        int fromCount = 0; // this size holds from this count up to the next step's
        qreal diameter = 28;
        qreal fontSize = 10;
    };
    QColor fill;
    QColor text;
    QColor shadow;
    qreal shadowRadius = 4;
    QPointF shadowOffset{0, 2};
    QList<Step> steps; // ascending fromCount

    // The style of the location screen: 28, 34 and 40 points from counts 10 and 50 on.
    static MapPinStyle counted();
    const Step& stepFor(int count) const;
    qreal largestDiameter() const;
};

// Pins that would overlap on screen, taken together. Drawn at its anchor (the largest of its
// pins) with the summed count.
struct MapPinGroup {
    QPointF world; // the anchor, in world units (WebMercator)
    int count = 0;
    QList<qsizetype> members; // indexes into the pins, the anchor first
};

// The pins of a map grouped for each whole zoom level, and indexed by squares of the plane so
// that drawing, culling and finding a group under the pointer look only at what is in view.
// A level is computed when first asked for and kept until the pins change.
class MapPinGroups {
public:
    static constexpr int kLevels = 18;          // 0 … 17, as MapView zooms
    static constexpr double kIndexSquare = 256; // pixels of the level

    void setPins(const QList<MapPin>& pins, qreal overlap);
    qsizetype pinCount() const { return m_points.size(); }

    static int levelFor(double zoom);
    const QList<MapPinGroup>& groups(int level);
    // Calls `visit(index, shift)` for each group whose anchor lies in the world rectangle
    // `area` (x may reach beyond [0, 1]; `shift` is the whole number of worlds to add to the
    // group's x to bring it there).
    void forEachIn(int level, const QRectF& area,
                   const std::function<void(qsizetype, double)>& visit);

private:
    struct Level {
        bool built = false;
        QList<MapPinGroup> groups;
        QHash<quint64, QList<qsizetype>> index; // square → groups anchored in it
        qint64 squaresAcross = 1;
    };
    void build(int level);

    QList<QPointF> m_points; // world units, x in [0, 1)
    QList<int> m_counts;
    qreal m_overlap = 40;
    std::array<Level, kLevels> m_levels;
};

} // namespace orvanta
