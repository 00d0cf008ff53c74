/*
 * Checks the projection between degrees and a unit square whose y grows southward, its inverse,
 * and the world's size by zoom level.
 */
#include "platform/map/web_mercator.h"

#include <gtest/gtest.h>

#include <utility>

namespace orvanta {
namespace {

TEST(WebMercator, ProjectsAndInvertsCoordinates)
{
    EXPECT_EQ(WebMercator::project(0, 0), QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(WebMercator::projectX(-180), 0);
    EXPECT_DOUBLE_EQ(WebMercator::projectX(180), 1);
    // The plane is square: its edges are at about 85.05°, and latitudes beyond are clamped.
    EXPECT_NEAR(WebMercator::projectY(WebMercator::kMaxLatitude), 0, 1e-12);
    // Clamping keeps the poles finite; unclamped, the projection runs to infinity there.
    EXPECT_NEAR(WebMercator::projectY(-90), 1, 1e-12);
    EXPECT_NEAR(WebMercator::projectY(89.9), 0, 1e-12);
    for (const auto& [lat, lon] : {std::pair{51.5, -0.12}, {-33.86, 151.21}, {64.1, -21.9}}) {
        const QPointF p = WebMercator::project(lat, lon);
        EXPECT_NEAR(WebMercator::latitudeAt(p.y()), lat, 1e-9);
        EXPECT_NEAR(WebMercator::longitudeAt(p.x()), lon, 1e-9);
    }
    EXPECT_DOUBLE_EQ(WebMercator::worldSize(0), 256);
    // The size doubles with each zoom level: 256 * 2 * 2 * 2 = 2048.
    EXPECT_DOUBLE_EQ(WebMercator::worldSize(3), 2048);
}

} // namespace
} // namespace orvanta
