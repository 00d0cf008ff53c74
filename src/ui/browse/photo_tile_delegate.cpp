/*
 * Turns a model index into a painted photo tile. Both paint and sizeHint go through currentItem,
 * which takes the photo from the model and lays AppState's mark and lock over it, so outdated
 * flags in the model don't show while AppState knows the id. The requester's image joins the photo
 * in paint.
 */
#include "ui/browse/photo_tile_delegate.h"

#include "state/app_state.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/browse/thumbnail_requester.h"

#include <QPainter>

namespace orvanta {

PhotoTileDelegate::PhotoTileDelegate(AppState& appState, ThumbnailRequester* requester,
                                     QObject* parent)
    : QStyledItemDelegate(parent)
    , m_appState(appState)
    , m_requester(requester)
{
}

std::optional<PhotoItem> PhotoTileDelegate::currentItem(const QModelIndex& index) const
{
    if (!index.isValid())
        return std::nullopt;
    std::optional<PhotoItem> item;
    // A row source that returns null for the row ends without a photo; the role is read only for
    // models that are no PhotoRowSource.
    if (const auto* rows = dynamic_cast<const PhotoRowSource*>(index.model())) {
        if (const PhotoItem* found = rows->photoAtRow(index.row()))
            item = *found;
    } else {
        const QVariant value = index.data(PhotoItemRole);
        if (value.canConvert<PhotoItem>())
            item = value.value<PhotoItem>();
    }
    if (!item)
        return std::nullopt;
    // A photo that AppState doesn't list keeps the flags the model gave.
    if (const PhotoItem* listed = m_appState.photoWithID(item->id)) {
        item->isMarked = listed->isMarked;
        item->isLocked = listed->isLocked;
    }
    return item;
}

void PhotoTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    auto item = currentItem(index);
    if (!item)
        return;
    PhotoTileLook look;
    look.rect = QRectF(option.rect);
    // The id must be read before the item is moved into the look below. A destroyed requester
    // reads as null here and gives a null image.
    look.thumbnail = m_requester ? m_requester->image(item->id) : QImage();
    look.item = std::move(*item);
    look.isSelected = option.state.testFlag(QStyle::State_Selected);
    look.isHovered = option.state.testFlag(QStyle::State_MouseOver);
    look.accent = option.palette.color(QPalette::Active, QPalette::Highlight);
    PhotoTilePainter::paint(*painter, look);
}

QSize PhotoTileDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const auto item = currentItem(index);
    // A 4000 × 3000 photo at width 200 gives 200 × 150, or 200 × 200 with square crop.
    const double size = PhotoTileGeometry::clampedSize(option.rect.width());
    const double height = item ? PhotoTileGeometry::tileHeight(*item, size, m_squareCrop) : size;
    return QSize(static_cast<int>(std::round(size)), static_cast<int>(std::round(height)));
}

} // namespace orvanta
