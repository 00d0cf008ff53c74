/*
 * Reads the installed shoreline data at three resolutions and probes known places, then checks
 * that absent or damaged files give an error instead of a set. A probe projects latitude and
 * longitude to the map plane, finds the tiles whose bounds hold the point and applies the odd-even
 * rule to their land rings.
 */
#include "platform/map/gshhg_reader.h"
#include "platform/map/web_mercator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace orvanta {
namespace {

// Whether a point is land by the odd-even rule over the rings.
bool isLand(const QList<QPolygonF>& rings, QPointF p)
{
    // Counting over all rings lets nested ones cancel: a point in a lake lies in the land ring and
    // the lake ring, 2, so it is water; an island there makes 3, land again.
    int inside = 0;
    for (const QPolygonF& ring : rings)
        inside += ring.containsPoint(p, Qt::OddEvenFill) ? 1 : 0;
    return inside % 2 == 1;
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
        // Tiles span 360 by 180 degrees, so there are twice as many columns as rows: 20 degree
        // tiles would make 9 rows and 162 tiles. Rounding absorbs a quotient that falls just short
        // of a whole number.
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

TEST(GshhgReader, RefusesMissingAndDamagedFiles)
{
    QTemporaryDir empty;
    EXPECT_FALSE(GshhgReader::read(empty.path(), OutlineResolution::low).has_value());
    // The file gets the name the reader looks for, so its content, not its absence, causes the
    // refusal. It is closed before the read so that the bytes are on disk.
    QFile broken(GshhgReader::shorelineFile(empty.path(), OutlineResolution::crude));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("CDF\x01 not really");
    broken.close();
    EXPECT_FALSE(GshhgReader::read(empty.path(), OutlineResolution::crude).has_value());
}

} // namespace
} // namespace orvanta
