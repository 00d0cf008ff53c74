#include "platform/map/gshhg_reader.h"
#include "platform/map/map_outlines.h"
#include "platform/map/outline_assembly.h"
#include "platform/map/web_mercator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace orvanta {
namespace {

TEST(WebMercator, ProjectsAndInvertsCoordinates)
{
    EXPECT_EQ(WebMercator::project(0, 0), QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(WebMercator::projectX(-180), 0);
    EXPECT_DOUBLE_EQ(WebMercator::projectX(180), 1);
    // The plane is square: its edges are at about 85.05°, and latitudes beyond are clamped.
    EXPECT_NEAR(WebMercator::projectY(WebMercator::kMaxLatitude), 0, 1e-12);
    EXPECT_NEAR(WebMercator::projectY(-90), 1, 1e-12);
    EXPECT_NEAR(WebMercator::projectY(89.9), 0, 1e-12);
    for (const auto& [lat, lon] : {std::pair{51.5, -0.12}, {-33.86, 151.21}, {64.1, -21.9}}) {
        const QPointF p = WebMercator::project(lat, lon);
        EXPECT_NEAR(WebMercator::latitudeAt(p.y()), lat, 1e-9);
        EXPECT_NEAR(WebMercator::longitudeAt(p.x()), lon, 1e-9);
    }
    EXPECT_DOUBLE_EQ(WebMercator::worldSize(0), 256);
    EXPECT_DOUBLE_EQ(WebMercator::worldSize(3), 2048);
}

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

bool isLandAt(const OutlineSet& set, double latitude, double longitude)
{
    const QPointF p = WebMercator::project(latitude, longitude);
    for (const OutlineTile& tile : set.tiles)
        if (tile.bounds.contains(p) && isLand(tile.land, p))
            return true;
    return false;
}

TEST(GshhgReader, ReadsTheInstalledOutlinesAtEveryResolution)
{
    const QString folder = GshhgReader::defaultFolder();
    ASSERT_TRUE(QFile::exists(GshhgReader::shorelineFile(folder, OutlineResolution::crude)))
        << "scripts/install-deps.sh installs gmt-gshhg-low";
    qsizetype previousPoints = 0;
    for (OutlineResolution resolution :
         {OutlineResolution::crude, OutlineResolution::low, OutlineResolution::intermediate}) {
        SCOPED_TRACE(toRaw(resolution).toStdString());
        const auto set = GshhgReader::read(folder, resolution);
        ASSERT_TRUE(set.has_value()) << set.error().toStdString();
        EXPECT_GT(set->pointCount, previousPoints) << "finer data has more points";
        previousPoints = set->pointCount;
        const int rows = int(std::lround(180 / set->tileDegrees));
        EXPECT_EQ(set->tiles.size(), qsizetype(rows * rows * 2));
        // Land, sea, lakes (the Caspian Sea is a lake here), islands and Antarctica's ice.
        EXPECT_TRUE(isLandAt(*set, 48.85, 2.35));   // Paris
        EXPECT_TRUE(isLandAt(*set, 23.0, 10.0));    // the Sahara
        EXPECT_TRUE(isLandAt(*set, -25.0, 134.0));  // inland Australia
        EXPECT_TRUE(isLandAt(*set, 64.0, -19.0));   // Iceland
        EXPECT_TRUE(isLandAt(*set, -80.0, 30.0));   // Antarctica
        EXPECT_TRUE(isLandAt(*set, 40.0, -100.0));  // the Great Plains
        EXPECT_FALSE(isLandAt(*set, 30.0, -40.0));  // the Atlantic
        EXPECT_FALSE(isLandAt(*set, -10.0, 170.0)); // the Pacific
        EXPECT_FALSE(isLandAt(*set, 42.0, 50.5));   // the Caspian Sea
        EXPECT_FALSE(isLandAt(*set, 0.0, -179.99)); // the Pacific at the date line
        qsizetype borders = 0;
        for (const OutlineTile& tile : set->tiles)
            borders += tile.borders.size();
        EXPECT_GT(borders, 0);
    }
}

TEST(MapOutlines, ReadsEachResolutionOnceAndReportsMissingData)
{
    MapOutlines outlines(GshhgReader::defaultFolder());
    EXPECT_EQ(outlines.cached(OutlineResolution::crude), nullptr) << "nothing read before asked";
    QFuture<MapOutlines::SetPtr> first = outlines.load(OutlineResolution::crude);
    QFuture<MapOutlines::SetPtr> second = outlines.load(OutlineResolution::crude);
    const MapOutlines::SetPtr set = first.result();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(second.result(), set);
    EXPECT_EQ(outlines.cached(OutlineResolution::crude), set);
    EXPECT_FALSE(outlines.isUnavailable(OutlineResolution::crude));

    QTemporaryDir empty;
    MapOutlines missing(empty.path());
    EXPECT_EQ(missing.load(OutlineResolution::low).result(), nullptr);
    EXPECT_TRUE(missing.isUnavailable(OutlineResolution::low));
    EXPECT_FALSE(GshhgReader::read(empty.path(), OutlineResolution::low).has_value());

    // A damaged file is refused, not read.
    QFile broken(GshhgReader::shorelineFile(empty.path(), OutlineResolution::crude));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("CDF\x01 not really");
    broken.close();
    EXPECT_FALSE(GshhgReader::read(empty.path(), OutlineResolution::crude).has_value());
}

} // namespace
} // namespace orvanta
