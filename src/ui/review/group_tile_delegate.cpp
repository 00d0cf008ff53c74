/*
 * Draws one thumbnail of a group card in layers: the base delegate paints the tile, then the
 * best-shot badge and the side capsule go on top of it. Selection, mark and side are looked up at
 * paint time and no per-photo state is kept here, so a repaint is enough to show a change.
 */
#include "ui/review/group_tile_delegate.h"

#include "state/app_state.h"
#include "ui/browse/badge_view.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/group_card_geometry.h"
#include "ui/review/group_photos_model.h"
#include "ui/review/review_widgets.h"

#include <QPainter>

namespace orvanta {

GroupTileDelegate::GroupTileDelegate(AppState& appState, ThumbnailRequester* requester,
                                     QObject* parent)
    : PhotoTileDelegate(appState, requester, parent)
    , m_state(appState)
{
    setSquareCrop(true);
}

bool GroupTileDelegate::showsBestBadge(const QModelIndex& index) const
{
    if (!index.data(GroupPhotosModel::IsBestPhotoRole).toBool())
        return false;
    // An index without a current item gets no badge, the same as a marked photo.
    const auto item = currentItem(index);
    return item && !item->isMarked;
}

void GroupTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // The option is const, so a copy carries the flag. Setting it from the state also clears
    // whatever selection the view had put there.
    QStyleOptionViewItem tile = option;
    tile.state.setFlag(QStyle::State_Selected,
                       m_state.selectedPhotoIDs().contains(index.data(PhotoIDRole).toString()));
    PhotoTileDelegate::paint(painter, tile, index);
    if (showsBestBadge(index)) {
        const QRectF box(option.rect.left() + 3, option.rect.top() + 3, 16, 16);
        BadgeView::paint(*painter, box, BadgeView::BadgeType::bestShot);
    }
    // In a left-against-right comparison, the list each photo comes from.
    const QString side = sideLabel(index);
    if (!side.isEmpty()) {
        // Built on the first paint that needs it and then shared by all tiles.
        static const QFont font = TextStyles::font(TextStyle::caption2, QFont::DemiBold);
        const CapsuleSpec spec{side, QString(), font, withOpacity(Theme::systemBlue(), 0.9), 5, 1};
        const QSizeF size = capsuleSize(spec);
        // QRect::bottom() is top + height - 1: in a tile 100 high at top 0, a capsule 14 high
        // starts at 99 - 3 - 14 = 82.
        paintCapsule(
            *painter,
            QRectF(QPointF(option.rect.left() + 4, option.rect.bottom() - 3 - size.height()), size),
            spec);
    }
}

QString GroupTileDelegate::sideLabel(const QModelIndex& index) const
{
    // Only the two-list way of working fills the lists a side can come from.
    if (m_state.leftPhotos().isEmpty() && m_state.rightPhotos().isEmpty())
        return {};
    const auto item = currentItem(index);
    if (!item)
        return {};
    switch (item->sourceSide) {
    case PhotoItem::SourceSide::left:
        return QStringLiteral("Left");
    case PhotoItem::SourceSide::right:
        return QStringLiteral("Right");
    case PhotoItem::SourceSide::none:
        break;
    }
    // Reached by a photo without a side; paint then draws no capsule.
    return {};
}

QSize GroupTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {GroupCardGeometry::tileSize, GroupCardGeometry::tileSize};
}

} // namespace orvanta
