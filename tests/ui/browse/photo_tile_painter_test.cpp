/*
 * Paints single tiles into an image and checks the colour of chosen pixels. drawTile() builds a
 * PhotoTileLook from a few flags and hands it to PhotoTilePainter, and the colour helpers judge
 * the result with some tolerance. The thumbnail is one flat grey, so any other colour inside the
 * tile must come from a veil, ring, button or badge. The pixel positions in the tests follow from
 * the tile's rectangle in drawTile() and have to change with it.
 */
#include "ui/browse/browse_fixtures.h"
#include "ui/browse/photo_badges_modifier.h"
#include "ui/browse/photo_tile_painter.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace orvanta {
namespace {

using Badge = PhotoBadgesModifier::PlacedBadge;
using Corner = PhotoBadgesModifier::Corner;
using Type = BadgeView::BadgeType;
using Media = PhotoItem::MediaType;
using Subtype = PhotoItem::MediaSubtype;

// A tile drawn over a mid-grey thumbnail on a black backdrop.
QImage drawTile(const test::TileSpec& spec, bool selected, bool hovered, bool withThumbnail = true)
{
    // The tile of 120 by 90 sits at (10, 10), which leaves a black margin of 10 pixels on each
    // side for whatever is drawn across its edge.
    QImage canvas(140, 110, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QImage thumbnail(64, 48, QImage::Format_RGB32);
    thumbnail.fill(QColor(128, 128, 128));
    PhotoTileLook look;
    look.rect = QRectF(10, 10, 120, 90);
    look.item = test::tilePhoto(spec);
    if (withThumbnail)
        look.thumbnail = thumbnail;
    look.isSelected = selected;
    look.isHovered = hovered;
    look.accent = QColor(10, 132, 255);
    QPainter painter(&canvas);
    PhotoTilePainter::paint(painter, look);
    return canvas;
}

// The bounds leave out both the accent colour set in drawTile() and any grey.
bool isOrange(QColor c)
{
    return c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 80;
}
bool isAccent(QColor c)
{
    return c.blue() > 200 && c.red() < 60;
}
// The tolerance absorbs rounding when colours are blended; a grey must be near the level in all
// three channels.
bool isGrey(QColor c, int level, int tolerance = 6)
{
    return std::abs(c.red() - level) <= tolerance && std::abs(c.green() - level) <= tolerance &&
           std::abs(c.blue() - level) <= tolerance;
}

TEST(PhotoTilePainter, MarkedTilesAreVeiledAndRingedInOrangeSelectedOnesInTheAccent)
{
    // The middle of the tile and a point on its left edge, where the ring runs.
    const QPoint centre(70, 55), edge(10, 55);

    const QImage plain = drawTile({.id = "a"}, false, false);
    EXPECT_TRUE(isGrey(plain.pixelColor(centre), 128));
    EXPECT_TRUE(isGrey(plain.pixelColor(edge + QPoint(1, 0)), 128));

    const QImage selected = drawTile({.id = "a"}, true, false);
    EXPECT_TRUE(isGrey(selected.pixelColor(centre), 128)) << "no veil on a selected tile";
    EXPECT_TRUE(isAccent(selected.pixelColor(edge)));

    const QImage marked = drawTile({.id = "a", .marked = true}, false, false);
    // 128 × 0.7 = 89.6, which is close enough to 90.
    EXPECT_TRUE(isGrey(marked.pixelColor(centre), 90)) << "black at 0.3 over the picture";
    EXPECT_TRUE(isOrange(marked.pixelColor(edge)));
    // The check mark in the top-left corner: orange around a white check.
    bool orangeCheck = false, whiteCheck = false;
    // Searches a square that starts 6 pixels inside the tile's corner, so the check does not hang
    // on the exact pixels of the symbol.
    for (int y = 16; y < 38; ++y)
        for (int x = 16; x < 38; ++x) {
            orangeCheck |= isOrange(marked.pixelColor(x, y));
            whiteCheck |= marked.pixelColor(x, y).lightness() > 240;
        }
    EXPECT_TRUE(orangeCheck && whiteCheck);

    const QImage both = drawTile({.id = "a", .marked = true}, true, false);
    EXPECT_TRUE(isOrange(both.pixelColor(edge))) << "a marked tile never shows the accent ring";
    // Comparing the whole images shows that selection leaves no trace anywhere on a marked tile.
    EXPECT_EQ(both, marked);
}

TEST(PhotoTilePainter, PlaceholderHoverButtonAndBadgesSitWhereTheyBelong)
{
    const QImage placeholder = drawTile({.id = "a"}, false, false, false);
    // 255 × 0.07 = 17.85, so about 18.
    EXPECT_TRUE(isGrey(placeholder.pixelColor(14, 55), 18, 3)) << "white at 0.07 over black";

    const QRectF button = PhotoTilePainter::previewButtonRect(QRectF(10, 10, 120, 90));
    // The button is 22 pixels square and keeps 5 from the top and right edges: 130 − 5 − 22 = 103.
    EXPECT_EQ(button, QRectF(103, 15, 22, 22));
    const QImage hovered = drawTile({.id = "a"}, false, true);
    // The same pixel is dark with the pointer over the tile and plain thumbnail grey without it,
    // so the button appears on hover only.
    EXPECT_LT(hovered.pixelColor(button.topLeft().toPoint() + QPoint(3, 3)).lightness(), 80);
    EXPECT_TRUE(isGrey(
        drawTile({.id = "a"}, false, false).pixelColor(button.topLeft().toPoint() + QPoint(3, 3)),
        128));

    // A locked photo's badge darkens the top-right corner; the lock itself is yellow.
    const QImage locked = drawTile({.id = "a", .locked = true}, false, false);
    const QRectF lockBox =
        PhotoBadgesModifier::badgeRect(QRectF(10, 10, 120, 90), Corner::topTrailing);
    EXPECT_LT(locked.pixelColor(lockBox.topLeft().toPoint() + QPoint(2, 2)).lightness(), 60);
    bool yellow = false;
    // The lock covers only part of its box, so one yellow pixel anywhere in it is enough.
    for (int y = int(lockBox.top()); y < int(lockBox.bottom()); ++y)
        for (int x = int(lockBox.left()); x < int(lockBox.right()); ++x) {
            const QColor c = locked.pixelColor(x, y);
            yellow |= c.red() > 180 && c.green() > 150 && c.blue() < 90;
        }
    EXPECT_TRUE(yellow);
}

} // namespace
} // namespace orvanta
