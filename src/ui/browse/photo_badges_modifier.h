#pragma once

#include "ui/browse/badge_view.h"

#include <QList>
#include <QRectF>

class QPainter;

namespace orvanta {

struct PhotoItem;

// The status badges of a photo thumbnail, each in its own corner: the lock top right, the best
// shot top left (when asked for and the photo is not marked), a video or Live Photo bottom left,
// a screenshot bottom right.
class PhotoBadgesModifier {
public:
    static constexpr qreal badgeSize = 18;
    static constexpr qreal inset = 3;

    enum class Corner { topTrailing, topLeading, bottomLeading, bottomTrailing };
    struct PlacedBadge {
        BadgeView::BadgeType type;
        Corner corner;
        friend bool operator==(const PlacedBadge&, const PlacedBadge&) = default;
    };

    // In drawing order, later ones above.
    static QList<PlacedBadge> badgesFor(const PhotoItem& item, bool showBestShot);
    // The square of a badge in a corner of a thumbnail; `trailingReserve` points at the top
    // trailing corner are kept free (the badge there moves left by that much).
    static QRectF badgeRect(const QRectF& thumbnail, Corner corner, qreal trailingReserve = 0);
    // Draws the badges over a thumbnail occupying `thumbnail`.
    static void paint(QPainter& painter, const QRectF& thumbnail, const PhotoItem& item,
                      bool showBestShot, qreal trailingReserve = 0);
};

} // namespace orvanta
