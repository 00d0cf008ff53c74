#include "platform/map/outline_assembly.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Whether a point of the unit square is land by the odd-even rule over the rings.
bool isLand(const QList<QPolygonF>& rings, QPointF p)
{
    int inside = 0;
    for (const QPolygonF& ring : rings)
        inside += ring.containsPoint(p, Qt::OddEvenFill) ? 1 : 0;
    return inside % 2 == 1;
}

BinShore line(int level, int entry, int exit, QPolygonF points)
{
    return BinShore{level, entry, exit, std::move(points)};
}

TEST(OutlineAssembly, ClosesEachLevelAlongTheBinEdges)
{
    using S = BinShore;
    struct Case {
        const char* name;
        BinShores bin;
        QList<QPointF> land;
        QList<QPointF> water;
    };
    const QList<Case> cases{
        {"open sea", {{0, 0, 0, 0}, {}}, {}, {{0.5, 0.5}}},
        {"inland", {{1, 1, 1, 1}, {}}, {{0.5, 0.5}, {0.01, 0.99}}, {}},
        // A coast running north with the land on its left (west).
        {"coast",
         {{1, 0, 0, 1}, {line(1, S::south, S::north, {{0.5, 0}, {0.6, 0.5}, {0.5, 1}})}},
         {{0.25, 0.5}, {0.05, 0.05}, {0.05, 0.95}},
         {{0.75, 0.5}, {0.95, 0.05}}},
        // A strait: land on both sides, sea in the middle.
        {"strait",
         {{0, 0, 0, 0},
          {line(1, S::south, S::north, {{0.3, 0}, {0.3, 1}}),
           line(1, S::north, S::south, {{0.7, 1}, {0.7, 0}})}},
         {{0.1, 0.5}, {0.9, 0.5}},
         {{0.5, 0.5}}},
        // An island within the bin.
        {"island",
         {{0, 0, 0, 0}, {line(1, S::inside, S::inside, {{0.4, 0.4}, {0.6, 0.4}, {0.5, 0.6}})}},
         {{0.5, 0.45}},
         {{0.1, 0.1}}},
        // A lake crossing the bin runs with its water on its right (south here).
        {"lake shore",
         {{2, 2, 1, 1}, {line(2, S::west, S::east, {{0, 0.5}, {1, 0.5}})}},
         {{0.5, 0.75}},
         {{0.5, 0.25}}},
        // An island in a lake within a land bin.
        {"island in a lake",
         {{1, 1, 1, 1},
          {line(2, S::inside, S::inside, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}),
           line(3, S::inside, S::inside, {{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}})}},
         {{0.1, 0.1}, {0.5, 0.5}},
         {{0.3, 0.3}}},
        // A coast that turns a corner: it enters in the south and leaves in the east, land
        // on its left, so the north-west of the bin is land.
        {"corner",
         {{1, 0, 1, 1}, {line(1, S::south, S::east, {{0.5, 0}, {1, 0.5}})}},
         {{0.2, 0.8}, {0.3, 0.1}},
         {{0.9, 0.1}}},
    };
    for (const Case& c : cases) {
        const QList<QPolygonF> rings = assembleLandRings(c.bin);
        for (QPointF p : c.land)
            EXPECT_TRUE(isLand(rings, p)) << c.name << " at " << p.x() << "," << p.y();
        for (QPointF p : c.water)
            EXPECT_FALSE(isLand(rings, p)) << c.name << " at " << p.x() << "," << p.y();
    }
}

} // namespace
} // namespace orvanta
