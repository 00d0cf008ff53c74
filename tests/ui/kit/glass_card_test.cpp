/*
 * Paints the card's layers into an image and reads single pixels back, then checks separately that
 * the widget turns its padding into layout margins.
 */
#include "ui/kit/glass_card.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {
namespace {

// The image starts out black, so any red found in a pixel was added by the card.
QImage paintCard(GlassCardModifier card, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    card.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

TEST(GlassCard, LayersStayOnTheContentBoundsWithTheBorderInside)
{
    const QImage rounded = paintCard({16, 0}, QSize(120, 80));
    // The border is drawn on the outermost pixel row and column, not outside them.
    const QColor edge = rounded.pixelColor(60, 0);
    const QColor inside = rounded.pixelColor(60, 40);
    EXPECT_GT(edge.red(), inside.red()) << "border on the edge pixels";
    EXPECT_GT(inside.red(), 0) << "white 0.07 fill over the material";
    // White at 0.07 over black gives about 18 of 255, which leaves some room for the material
    // beneath the fill.
    EXPECT_LT(inside.red(), 40);
    EXPECT_EQ(rounded.pixelColor(0, 0), QColor(Qt::black))
        << "rounded corner leaves the corner pixel";

    const QImage square = paintCard({0, 0}, QSize(120, 80));
    EXPECT_NE(square.pixelColor(0, 0), QColor(Qt::black)) << "radius 0 gives square corners";
    // Without rounding the corner is ordinary border, so it matches the middle of the top edge.
    EXPECT_NEAR(square.pixelColor(0, 0).red(), square.pixelColor(60, 0).red(), 2);
}

TEST(GlassCard, PaddingBecomesTheContentMargins)
{
    GlassCard card(GlassCardModifier{20, 28});
    int l = 0, t = 0, r = 0, b = 0;
    card.contentLayout()->getContentsMargins(&l, &t, &r, &b);
    EXPECT_EQ(QMargins(l, t, r, b), QMargins(28, 28, 28, 28));
}

} // namespace
} // namespace orvanta
