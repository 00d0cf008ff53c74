#include "ui/review/group_tile_delegate.h"

#include "state/app_state.h"
#include "ui/browse/badge_view.h"
#include "ui/review/group_card_geometry.h"
#include "ui/review/group_photos_model.h"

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
    const auto item = currentItem(index);
    return item && !item->isMarked;
}

void GroupTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem tile = option;
    tile.state.setFlag(QStyle::State_Selected,
                       m_state.selectedPhotoIDs().contains(index.data(PhotoIDRole).toString()));
    PhotoTileDelegate::paint(painter, tile, index);
    if (showsBestBadge(index)) {
        const QRectF box(option.rect.left() + 3, option.rect.top() + 3, 16, 16);
        BadgeView::paint(*painter, box, BadgeView::BadgeType::bestShot);
    }
}

QSize GroupTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {GroupCardGeometry::tileSize, GroupCardGeometry::tileSize};
}

} // namespace orvanta
