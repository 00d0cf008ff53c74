/*
 * Checks the halved copies of a picture and the choice of the smallest one still wide enough for a
 * shown width.
 */
#include "ui/browse/image_pyramid.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(ImagePyramid, HalvesDownToTheSmallestSideAndPicksTheLevelForAShownWidth)
{
    const ImagePyramid pyramid = ImagePyramid::build(test::patternImage(3840, 2560));
    ASSERT_EQ(pyramid.levelCount(), 4); // 3840, 1920, 960, 480
    EXPECT_EQ(pyramid.level(3).size(), QSize(480, 320));
    EXPECT_EQ(pyramid.levelFor(1244), 1) << "never below the shown width";
    EXPECT_EQ(pyramid.levelFor(1920), 1);
    // One pixel wider than level 1, so the full picture is needed.
    EXPECT_EQ(pyramid.levelFor(1921), 0);
    EXPECT_EQ(pyramid.levelFor(100), 3);
    EXPECT_TRUE(ImagePyramid::build(QImage()).isNull());
}

} // namespace
} // namespace orvanta
