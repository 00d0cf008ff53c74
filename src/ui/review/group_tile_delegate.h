#pragma once

#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/thumbnail_requester.h"

namespace orvanta {

// The thumbnail of a group card: the shared photo tile at a fixed square size, selected while
// the photo is in the state's selection, with the best-shot badge in its top-leading corner
// while the group's best photo is not marked.
class GroupTileDelegate : public PhotoTileDelegate {
    Q_OBJECT

public:
    GroupTileDelegate(AppState& appState, ThumbnailRequester* requester, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Whether the tile of `index` carries the best-shot badge.
    bool showsBestBadge(const QModelIndex& index) const;
    // "Left" or "Right" for a photo of a left-against-right comparison, else empty.
    QString sideLabel(const QModelIndex& index) const;

private:
    AppState& m_state;
};

} // namespace orvanta
