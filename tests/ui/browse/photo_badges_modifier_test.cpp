/*
 * Checks which badges a photo gets and where they sit, without painting anything. Each table row
 * is turned into a photo and passed, with the best-shot flag, to a static function whose result is
 * compared as a whole list. The badge rectangles are then worked out separately for one small
 * tile.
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

TEST(PhotoBadges, EachStatusHasItsCorner)
{
    struct Case {
        const char* what;
        test::TileSpec spec;
        bool showBestShot;
        // The order of the pairs counts, since list equality compares element by element: the lock
        // comes before the screenshot badge.
        QList<Badge> expected;
    } cases[] = {
        {"plain photo", {.id = "a"}, false, {}},
        {"locked screenshot",
         {.id = "a", .locked = true, .subtype = Subtype::screenshot},
         false,
         {{Type::locked, Corner::topTrailing}, {Type::screenshot, Corner::bottomTrailing}}},
        {"video with a Live Photo subtype shows the video badge",
         {.id = "a", .type = Media::video, .subtype = Subtype::livePhoto},
         false,
         {{Type::video, Corner::bottomLeading}}},
        {"Live Photo by media type",
         {.id = "a", .type = Media::livePhoto},
         false,
         {{Type::livePhoto, Corner::bottomLeading}}},
        {"Live Photo by subtype",
         {.id = "a", .subtype = Subtype::livePhoto},
         false,
         {{Type::livePhoto, Corner::bottomLeading}}},
        {"best shot when asked", {.id = "a"}, true, {{Type::bestShot, Corner::topLeading}}},
        {"no best shot on a marked photo", {.id = "a", .marked = true}, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoBadgesModifier::badgesFor(test::tilePhoto(c.spec), c.showBestShot),
                  c.expected)
            << c.what;

    // In the 36-point row thumbnail the 18-point badges keep their size and cover the corners.
    const QRectF row(0, 0, 36, 36);
    // The badge is inset 3 points from its corner, so its left edge is 36 - 3 - 18 = 15 and its
    // top is 3. A bottom leading badge swaps the two values.
    EXPECT_EQ(PhotoBadgesModifier::badgeRect(row, Corner::topTrailing), QRectF(15, 3, 18, 18));
    EXPECT_EQ(PhotoBadgesModifier::badgeRect(row, Corner::bottomLeading), QRectF(3, 15, 18, 18));
}

} // namespace
} // namespace orvanta
