/*
 * Probes the rounded path with points just inside and outside its edge, for a small, an oversized
 * and a zero radius.
 */
#include "ui/kit/shapes.h"

#include <gtest/gtest.h>

#include <QPainterPath>

namespace orvanta {
namespace {

TEST(Shapes, ContinuousCornersStayInsideTheRectAndFallBackWhenTooLarge)
{
    const QRectF rect(0, 0, 100, 60);
    const QPainterPath path = Shapes::continuousRoundedRect(rect, 10);
    EXPECT_TRUE(rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
    EXPECT_TRUE(path.contains(QPointF(50, 30)));
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(50, 0.5)));

    // Radius 30 is half the height; (2, 2) lies about 39.6 from the corner centre (30, 30), so
    // outside.
    const QPainterPath capsuleLike = Shapes::continuousRoundedRect(rect, 30);
    EXPECT_TRUE(capsuleLike.contains(QPointF(50, 1)));
    EXPECT_FALSE(capsuleLike.contains(QPointF(2, 2)));
    EXPECT_EQ(Shapes::continuousRoundedRect(rect, 0).boundingRect(), rect);
}

} // namespace
} // namespace orvanta
