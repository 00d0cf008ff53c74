#include "model/photo_item.h"
#include "ui/browse/masonry_layout.h"
#include "ui/browse/photo_tile_geometry.h"

#include <gtest/gtest.h>

#include <random>

namespace orvanta {
namespace {

TEST(PhotoTileGeometry, TileHeightFollowsTheAspectWithinHalfAndTwiceTheWidth)
{
    struct Case {
        std::int64_t width, height;
        double size;
        bool square;
        double expected;
    } cases[] = {
        {4000, 3000, 120, false, 90},  // landscape
        {1000, 3000, 120, false, 240}, // tall, clamped to twice the width
        {4000, 1000, 120, false, 60},  // panorama, clamped to half
        {0, 3000, 120, false, 120},    // unknown width counts as square
        {3000, -1, 120, false, 120},   // so does a negative height
        {4000, 3000, 120, true, 120},  // square crop ignores the aspect
        {3, 2, 133, false, 89},        // 88.67 rounds to 89
        {4, 3, 2, false, 2},           // 1.5 rounds half away from zero
        {4000, 3000, -20, false, 1},   // a size below 1 is laid out at 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoTileGeometry::tileHeight(c.width, c.height, c.size, c.square), c.expected)
            << c.width << "x" << c.height << " at " << c.size;
}

TEST(PhotoTileGeometry, RequestsAndKeysAreQuantisedIntoBucketsOf64Pixels)
{
    struct Case {
        double size;
        int pixels;
    } cases[] = {
        {120, 256}, {120.5, 256}, {128, 256}, {128.5, 320}, {60, 128},
        {240, 512}, {18, 64},     {0, 64},    {-5, 64},     {1e12, 65536},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoTileGeometry::requestPixels(c.size), c.pixels) << c.size;

    // Nearby sizes of one photo share a key; slashes and colons of library ids are sanitised.
    EXPECT_EQ(PhotoTileGeometry::cacheKey("ABC/L0/001", 120), "ABC_L0_001_256x256");
    EXPECT_EQ(PhotoTileGeometry::cacheKey("ABC/L0/001", 124), "ABC_L0_001_256x256");
    EXPECT_EQ(PhotoTileGeometry::cacheKey("a:b", 133), "a_b_320x320");
}

TEST(PhotoTileGeometry, LoadIdentityChangesOnlyWithTheBucketCropOrGeneration)
{
    const QString id = "ABC/L0/001";
    EXPECT_EQ(PhotoTileGeometry::loadIdentity(id, 120, false, 0), "ABC/L0/001-256-false-0");
    EXPECT_EQ(PhotoTileGeometry::loadIdentity(id, 121, false, 0),
              PhotoTileGeometry::loadIdentity(id, 120, false, 0));
    EXPECT_NE(PhotoTileGeometry::loadIdentity(id, 140, false, 0),
              PhotoTileGeometry::loadIdentity(id, 120, false, 0));
    EXPECT_EQ(PhotoTileGeometry::loadIdentity(id, 120, true, 3), "ABC/L0/001-256-true-3");
}

} // namespace
} // namespace orvanta
