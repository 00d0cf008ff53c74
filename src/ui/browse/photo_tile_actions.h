#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRectF>

#include <functional>

class QAbstractItemView;
class QPoint;

namespace orvanta {

class AppState;
class PhotoTileDelegate;

// What the tiles of a plain item view (a QListView whose delegate is a PhotoTileDelegate, as in
// the group cards and the memories) answer besides the view's own clicks: the preview button
// that the painter draws on the hovered tile opens the full-size viewer, and a right click on a
// tile opens the photo menu. A press on the button never reaches the view, so it is not also a
// click on the tile (a mark or a selection). The scrolling tile grids (PhotoTileGridView) do
// the same by themselves. For delegates that draw the button themselves, the actions can also
// keep which tile the pointer is over (hover), repainting the tiles it leaves and enters.
class PhotoTileActions : public QObject {
    Q_OBJECT
public:
    // Which item counts as hovered: none is tracked, the item under the pointer, or the item
    // whose tile (tileRect) is under it.
    enum class Hover { none, overItem, overTile };

    struct Options {
        bool previewButton = true;
        bool photoMenu = true;
        Hover hover = Hover::none;
        // Where the tile of an index is drawn in the viewport, for views that draw it inside a
        // larger item (a fitted tile in a grid cell, a thumbnail in a row); absent: the item's
        // own rectangle.
        std::function<QRectF(const QModelIndex&)> tileRect;
    };

    // Lives as long as the view's viewport; both the button and the menu.
    static PhotoTileActions* attach(QAbstractItemView& view, AppState& appState);
    static PhotoTileActions* attach(QAbstractItemView& view, AppState& appState, Options options);

    // True when `point` of the view's viewport is on the preview button of the tile `index`.
    static bool onPreviewButton(const QAbstractItemView& view, const QModelIndex& index,
                                const QPoint& point);
    // Where the preview button of the tile `index` is, in the viewport's coordinates.
    static QRectF previewButtonRect(const QAbstractItemView& view, const QModelIndex& index);
    // The actions attached to `view`, if any.
    static const PhotoTileActions* of(const QAbstractItemView& view);
    // True when the pointer is over the tile of `index` (with hover tracked).
    static bool isHovered(const QAbstractItemView& view, const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PhotoTileActions(QAbstractItemView& view, AppState& appState, Options options);
    QModelIndex buttonAt(const QPoint& point) const;
    void setHovered(const QModelIndex& index);
    void trackHover(const QPoint& point);

    QAbstractItemView& m_view;
    QWidget* m_viewport; // the filtered widget, this object's parent
    QPointer<AppState> m_appState;
    Options m_options;
    QPersistentModelIndex m_pressed; // the tile whose button was pressed
    QPersistentModelIndex m_hovered; // the tile under the pointer
};

} // namespace orvanta
