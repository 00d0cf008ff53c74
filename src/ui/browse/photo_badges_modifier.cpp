/*
 * Decides which status badges a photo gets and where each is drawn. paint takes the list from
 * badgesFor, turns each corner into a square with badgeRect and hands it to BadgeView. No two
 * badges of one photo share a corner.
 */
#include "ui/browse/photo_badges_modifier.h"

#include "model/photo_item.h"

namespace orvanta {

QList<PhotoBadgesModifier::PlacedBadge> PhotoBadgesModifier::badgesFor(const PhotoItem& item,
                                                                       bool showBestShot)
{
    using Type = BadgeView::BadgeType;
    QList<PlacedBadge> badges;
    if (item.isLocked)
        badges.append({Type::locked, Corner::topTrailing});
    if (showBestShot && !item.isMarked)
        badges.append({Type::bestShot, Corner::topLeading});
    // Video and Live Photo compete for the same corner, so the video badge wins and the other is
    // not tested.
    if (item.mediaType == PhotoItem::MediaType::video)
        badges.append({Type::video, Corner::bottomLeading});
    else if (item.isLivePhoto())
        badges.append({Type::livePhoto, Corner::bottomLeading});
    if (item.mediaSubtype == PhotoItem::MediaSubtype::screenshot)
        badges.append({Type::screenshot, Corner::bottomTrailing});
    return badges;
}

// In a 100 × 100 thumbnail at the origin the inner area runs from 3 to 97, so a top trailing badge
// sits at x = 79, y = 3; a reserve of 20 moves it to x = 59. The other corners ignore the reserve.
QRectF PhotoBadgesModifier::badgeRect(const QRectF& thumbnail, Corner corner, qreal trailingReserve)
{
    const QRectF inner = thumbnail.adjusted(inset, inset, -inset, -inset);
    const bool leading = corner == Corner::topLeading || corner == Corner::bottomLeading;
    const bool top = corner == Corner::topLeading || corner == Corner::topTrailing;
    qreal x = leading ? inner.left() : inner.right() - badgeSize;
    if (corner == Corner::topTrailing)
        x -= trailingReserve;
    const qreal y = top ? inner.top() : inner.bottom() - badgeSize;
    return QRectF(x, y, badgeSize, badgeSize);
}

void PhotoBadgesModifier::paint(QPainter& painter, const QRectF& thumbnail, const PhotoItem& item,
                                bool showBestShot, qreal trailingReserve)
{
    for (const PlacedBadge& badge : badgesFor(item, showBestShot))
        BadgeView::paint(painter, badgeRect(thumbnail, badge.corner, trailingReserve), badge.type);
}

} // namespace orvanta
