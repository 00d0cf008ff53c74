#pragma once

#include "model/photo_item.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace orvanta {

class AppState;
class ThumbnailRequester;

// Paints the tile of any model that exposes its photos through PhotoRowSource or PhotoItemRole
// (the photo browser, marked photos, group cards, cleanup screens). The tile shows the photo's
// current mark and lock as AppState holds them, and the image the requester holds for its id.
// The view says through the option's state whether the tile is selected (State_Selected) and
// whether the pointer is over it (State_MouseOver).
class PhotoTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PhotoTileDelegate(AppState& appState, ThumbnailRequester* requester, QObject* parent = nullptr);

    AppState& appState() const { return m_appState; }
    void setRequester(ThumbnailRequester* requester) { m_requester = requester; }
    ThumbnailRequester* requester() const { return m_requester; }
    void setSquareCrop(bool squareCrop) { m_squareCrop = squareCrop; }
    bool squareCrop() const { return m_squareCrop; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // option.rect's width is the tile's size; the height follows the photo.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The photo an index shows, with its current mark and lock; absent without a photo.
    std::optional<PhotoItem> currentItem(const QModelIndex& index) const;

private:
    AppState& m_appState;
    QPointer<ThumbnailRequester> m_requester;
    bool m_squareCrop = false;
};

} // namespace orvanta
