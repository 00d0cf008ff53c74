/*
 * Groups map pins that would overlap at a whole zoom level and finds the groups lying in a
 * rectangle. Setting pins stores their projected points and counts and drops all computed levels;
 * asking for a level builds it on first use. Building places pins greedily, large counts first,
 * then files the group anchors by square. Rectangle queries walk those squares, repeating the
 * world sideways.
 */
#include "ui/kit/map_pin_groups.h"

#include "platform/map/web_mercator.h"
#include "ui/kit/theme.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvanta {

namespace {

// Packs two square numbers into one key. The casts keep the low 32 bits, so a row of -1 still gets
// a key of its own.
quint64 squareKey(qint64 x, qint64 y)
{
    return (quint64(quint32(x)) << 32) | quint32(y);
}

} // namespace

MapPinStyle MapPinStyle::counted()
{
    MapPinStyle style;
    style.fill = rgb(0.92, 0.92, 0.92);
    style.text = black(0.8);
    style.shadow = black(0.35);
    style.shadowRadius = 4;
    style.shadowOffset = {0, 2};
    style.steps = {{0, 28, 10}, {10, 34, 11}, {50, 40, 13}};
    return style;
}

const MapPinStyle::Step& MapPinStyle::stepFor(int count) const
{
    // Static, so that the returned reference stays valid when the style has no steps.
    static const Step fallback;
    const Step* chosen = steps.isEmpty() ? &fallback : &steps.first();
    // The last step reached wins, which is why the steps must ascend. With counted(), 9 gives 28
    // points, 10 to 49 give 34, and 50 gives 40. A count below the first step still gets the
    // first.
    for (const Step& step : steps)
        if (count >= step.fromCount)
            chosen = &step;
    return *chosen;
}

qreal MapPinStyle::largestDiameter() const
{
    qreal largest = 0;
    for (const Step& step : steps)
        largest = std::max(largest, step.diameter);
    return largest > 0 ? largest : Step().diameter;
}

void MapPinGroups::setPins(const QList<MapPin>& pins, qreal overlap)
{
    m_points.clear();
    m_counts.clear();
    m_points.reserve(pins.size());
    m_counts.reserve(pins.size());
    for (const MapPin& pin : pins) {
        QPointF p = WebMercator::project(pin.latitude, pin.longitude);
        // Wraps x into [0, 1), so a pin at exactly 1.0 moves to 0, the same meridian.
        p.rx() -= std::floor(p.x());
        m_points.append(p);
        m_counts.append(std::max(0, pin.count));
    }
    // At least one pixel, because build() divides by it.
    m_overlap = std::max<qreal>(1, overlap);
    m_levels = {};
}

int MapPinGroups::levelFor(double zoom)
{
    // Rounds to the nearest level with halves going up: 3.4 gives 3 and 3.5 gives 4.
    return std::clamp(int(std::floor(zoom + 0.5)), 0, kLevels - 1);
}

// The reference holds until setPins() clears the levels; building another level doesn't disturb
// it.
const QList<MapPinGroup>& MapPinGroups::groups(int level)
{
    level = std::clamp(level, 0, kLevels - 1);
    if (!m_levels[level].built)
        build(level);
    return m_levels[level].groups;
}

void MapPinGroups::build(int level)
{
    Level& out = m_levels[level];
    out = {};
    out.built = true;
    const double worldPixels = WebMercator::worldSize(level);
    // Pins closer than `overlap` pixels share a group: anchors are found through squares of
    // that size, the larger pins first so that they anchor their neighbours.
    const double cell = m_overlap;
    // Rounded up so that the last, narrower square counts too: a world of 256 pixels in squares of
    // 40 has 7.
    const qint64 cellsAcross = std::max<qint64>(1, qint64(std::ceil(worldPixels / cell)));
    QList<qsizetype> order(m_points.size());
    std::iota(order.begin(), order.end(), 0);
    // Pins with equal counts keep their given order, so the same pins give the same groups.
    std::stable_sort(order.begin(), order.end(),
                     [this](qsizetype a, qsizetype b) { return m_counts[a] > m_counts[b]; });
    QHash<quint64, QList<qsizetype>> anchors; // cell → groups
    const double limit = cell * cell;
    for (qsizetype pin : order) {
        const QPointF p = m_points[pin] * worldPixels;
        const qint64 cx = qint64(std::floor(p.x() / cell));
        const qint64 cy = qint64(std::floor(p.y() / cell));
        qsizetype best = -1;
        double bestDistance = 0;
        for (qint64 dy = -1; dy <= 1; ++dy)
            for (qint64 dx = -1; dx <= 1; ++dx) {
                // Columns wrap round the world, so with 7 across, column -1 is 6. Rows don't wrap;
                // one beyond the poles simply isn't found.
                const qint64 x = ((cx + dx) % cellsAcross + cellsAcross) % cellsAcross;
                const auto it = anchors.constFind(squareKey(x, cy + dy));
                if (it == anchors.cend())
                    continue;
                for (qsizetype g : *it) {
                    const QPointF a = out.groups[g].world * worldPixels;
                    double ddx = std::fabs(a.x() - p.x());
                    ddx = std::min(ddx, worldPixels - ddx); // across ±180°
                    const double d = ddx * ddx + (a.y() - p.y()) * (a.y() - p.y());
                    // Distances are compared squared. The nearest anchor wins, and a pin exactly
                    // `overlap` pixels away starts its own group.
                    if (d < limit && (best < 0 || d < bestDistance)) {
                        best = g;
                        bestDistance = d;
                    }
                }
            }
        if (best >= 0) {
            // The anchor stays put as members join, so a row of close pins can't drag a group
            // along.
            out.groups[best].count += m_counts[pin];
            out.groups[best].members.append(pin);
            continue;
        }
        // The size before the append below is the index the new group will get.
        anchors[squareKey(((cx % cellsAcross) + cellsAcross) % cellsAcross, cy)].append(
            out.groups.size());
        out.groups.append({m_points[pin], m_counts[pin], {pin}});
    }

    out.squaresAcross = std::max<qint64>(1, qint64(std::ceil(worldPixels / kIndexSquare)));
    for (qsizetype g = 0; g < out.groups.size(); ++g) {
        const QPointF p = out.groups[g].world * worldPixels;
        out.index[squareKey(qint64(p.x() / kIndexSquare), qint64(p.y() / kIndexSquare))].append(g);
    }
}

void MapPinGroups::forEachIn(int level, const QRectF& area,
                             const std::function<void(qsizetype, double)>& visit)
{
    level = std::clamp(level, 0, kLevels - 1);
    // Called for its side effect: it builds the level if needed.
    groups(level);
    const Level& l = m_levels[level];
    const double worldPixels = WebMercator::worldSize(level);
    const double square = kIndexSquare / worldPixels; // in world units
    // Columns are left unlimited, since the area may reach into neighbouring copies of the world;
    // rows are cut to the one world there is.
    const qint64 firstX = qint64(std::floor(area.left() / square));
    const qint64 lastX = qint64(std::floor(area.right() / square));
    const qint64 firstY = std::max<qint64>(0, qint64(std::floor(area.top() / square)));
    const qint64 lastY =
        std::min<qint64>(l.squaresAcross - 1, qint64(std::floor(area.bottom() / square)));
    for (qint64 sx = firstX; sx <= lastX; ++sx) {
        const qint64 wrapped = ((sx % l.squaresAcross) + l.squaresAcross) % l.squaresAcross;
        // The difference is an exact multiple of the width: with 4 squares across, column -1 wraps
        // to 3 and its shift is -1.
        const double shift = double((sx - wrapped) / l.squaresAcross);
        for (qint64 sy = firstY; sy <= lastY; ++sy) {
            const auto it = l.index.constFind(squareKey(wrapped, sy));
            if (it == l.index.cend())
                continue;
            for (qsizetype g : *it) {
                const QPointF p = l.groups[g].world + QPointF(shift, 0);
                // Squares are coarser than the area, so the anchor itself is checked. In an area
                // wider than a world a group can be visited again with another shift. The visitor
                // must not call setPins(), which would clear the level being walked.
                if (area.contains(p))
                    visit(g, shift);
            }
        }
    }
}

} // namespace orvanta
