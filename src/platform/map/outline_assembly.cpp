#include "platform/map/outline_assembly.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

constexpr int kHighestLevel = 4;

// Position on the edge of the unit square, counter-clockwise from the south-west corner:
// 0…1 south, 1…2 east, 2…3 north, 3…4 west. The side tells which edge a corner point is on.
double edgePosition(QPointF p, int side)
{
    const double x = std::clamp(p.x(), 0.0, 1.0);
    const double y = std::clamp(p.y(), 0.0, 1.0);
    switch (side) {
    case BinShore::south:
        return x;
    case BinShore::east:
        return 1 + y;
    case BinShore::north:
        return 2 + (1 - x);
    default:
        return 3 + (1 - y);
    }
}

QPointF corner(int index)
{
    switch (index % 4) {
    case 0:
        return {0, 0};
    case 1:
        return {1, 0};
    case 2:
        return {1, 1};
    default:
        return {0, 1};
    }
}

double ccwDistance(double from, double to)
{
    const double d = std::fmod(to - from + 8.0, 4.0);
    return d;
}

// Appends the corners passed when following the edge counter-clockwise from `from` to `to`.
void appendCorners(QPolygonF& ring, double from, double to)
{
    const double distance = ccwDistance(from, to);
    for (double c = std::floor(from) + 1; c < from + distance; c += 1)
        ring.append(corner(int(c)));
}

struct OpenLine {
    QPolygonF points;
    double start = 0;
    double end = 0;
};

void assembleLevel(const BinShores& bin, int level, QList<QPolygonF>& rings)
{
    QList<OpenLine> open;
    for (const BinShore& shore : bin.shores) {
        if (shore.level != level || shore.points.size() < 2)
            continue;
        const bool closed =
            shore.entrySide == BinShore::inside || shore.exitSide == BinShore::inside;
        if (closed) {
            rings.append(shore.points);
            continue;
        }
        OpenLine line;
        line.points = shore.points;
        int entry = shore.entrySide;
        int exit = shore.exitSide;
        // Even levels keep their area on the right: turned round, they read like odd ones.
        if (level % 2 == 0) {
            std::reverse(line.points.begin(), line.points.end());
            std::swap(entry, exit);
        }
        line.start = edgePosition(line.points.first(), entry);
        line.end = edgePosition(line.points.last(), exit);
        open.append(line);
    }

    if (open.isEmpty()) {
        // No line of this level crosses the bin: it lies wholly inside the area or outside it.
        if (bin.cornerLevels[0] >= level)
            rings.append(QPolygonF{corner(0), corner(1), corner(2), corner(3)});
        return;
    }

    QList<bool> used(open.size(), false);
    for (qsizetype first = 0; first < open.size(); ++first) {
        if (used[first])
            continue;
        QPolygonF ring;
        qsizetype current = first;
        // Each line is visited at most once, so a ring has at most open.size() lines.
        for (qsizetype step = 0; step <= open.size(); ++step) {
            used[current] = true;
            ring += open[current].points;
            const double from = open[current].end;
            qsizetype next = -1;
            double best = 5;
            for (qsizetype i = 0; i < open.size(); ++i) {
                if (used[i] && i != first)
                    continue;
                const double d = ccwDistance(from, open[i].start);
                if (d < best) {
                    best = d;
                    next = i;
                }
            }
            if (next < 0)
                break;
            appendCorners(ring, from, open[next].start);
            if (next == first)
                break;
            current = next;
        }
        if (ring.size() >= 3)
            rings.append(ring);
    }
}

} // namespace

QList<QPolygonF> assembleLandRings(const BinShores& bin)
{
    QList<QPolygonF> rings;
    for (int level = 1; level <= kHighestLevel; ++level)
        assembleLevel(bin, level, rings);
    return rings;
}

} // namespace orvanta
