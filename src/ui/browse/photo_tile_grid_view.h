#pragma once

#include "model/photo_item.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/visible_thumbnail_feed.h"

#include <QAbstractItemView>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace orvanta {

class ThumbnailRequester;

// What every scrolling grid of photo tiles shares, whatever places its tiles: the rows' photos,
// thumbnails asked only for the tiles in view and a margin around it, hover, a click completed
// on the tile it was pressed on (or on its preview button, which opens the full-size viewer),
// the context menu and scrolling. A subclass places the tiles (tileRect, tileAt, tilesIn) and says
// which size they ask for.
class PhotoTileGridView : public QAbstractItemView {
    Q_OBJECT
public:
    // Tiles this far (as a share of the view's height) above and below the view load too.
    static constexpr double loadMargin = 0.25;

    explicit PhotoTileGridView(QWidget* parent = nullptr);
    ~PhotoTileGridView() override;

    void setThumbnailRequester(ThumbnailRequester* requester);
    void setFileAccessGeneration(int generation);
    // The set-up a screen gives its grid: thumbnails from `requester` for the file access
    // `generation`, the scroll bar always shown and a background the screen shows through.
    void showOnScreen(ThumbnailRequester* requester, int generation);

    QString idOfRow(int row) const;
    // The photo id under a point of the viewport; empty when none.
    QString idAt(const QPoint& point) const;
    // The rows painted for the current scroll position.
    std::vector<int> visibleRows() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

Q_SIGNALS:
    void photoContextMenuRequested(const QString& id, const QPoint& globalPosition);
    // The preview button of a tile was clicked; the grid opens the full-size viewer itself.
    void previewRequested(const QString& id);

protected:
    // The places of the tiles, in the content's coordinates.
    virtual int tileCount() const = 0;
    virtual QRectF tileRect(int row) const = 0;
    virtual std::optional<int> tileAt(QPointF contentPoint) const = 0;
    virtual void tilesIn(double top, double bottom, std::vector<int>& rows) const = 0;
    virtual double contentHeight() const = 0;
    // The space kept around a tile scrolled into view.
    virtual double scrollPadding() const = 0;
    // The thumbnail size in pixels the tiles ask for; below 1 while they should ask for none.
    virtual int wantedPixels() const = 0;
    // A click completed on a tile, away from its preview button.
    virtual void tileClicked(const QString& id, Qt::KeyboardModifiers modifiers) = 0;

    // The rows whose tiles, selection ring included, meet `area` of the viewport.
    std::vector<int> rowsMeeting(const QRect& area) const;
    // The view's item option without selection, hover and focus: what each painted tile starts
    // from.
    QStyleOptionViewItem plainTileOption() const;

    const PhotoItem* photoAt(int row) const;
    // Calls `take(pixelWidth, pixelHeight)` for every row in order: the sizes of the rows'
    // photos, read straight from a PhotoRowSource model, else from PixelSizeRole (0 when
    // unknown). A layout pass goes through every row, so no copies are made.
    template <typename Take>
    void forEachRowPixelSize(Take take) const
    {
        const QAbstractItemModel* rows = model();
        const int count = rows ? rows->rowCount() : 0;
        const auto* source = dynamic_cast<const PhotoRowSource*>(rows);
        for (int row = 0; row < count; ++row) {
            if (const PhotoItem* item = source ? source->photoAtRow(row) : nullptr) {
                take(item->pixelWidth, item->pixelHeight);
            } else {
                const QSize size = rows->index(row, 0).data(PixelSizeRole).toSize();
                take(std::int64_t(size.width()), std::int64_t(size.height()));
            }
        }
    }
    std::optional<PhotoItem> photoCopyAt(int row) const;
    QRectF itemRectInViewport(int row) const;
    void scheduleWanted();
    void setHoveredRow(std::optional<int> row);
    std::optional<int> hoveredRow() const { return m_hoveredRow; }
    // Forgets the hovered tile without repainting it, for a layout about to be made anew.
    void forgetHover() { m_hoveredRow.reset(); }
    // Forgets the press that a release would complete into a click.
    void forgetPress() { m_press = Press{}; }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;

    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void openPreview(int row);
    QList<VisibleThumbnailFeed::Wanted> wantedTiles() const;

    VisibleThumbnailFeed* m_feed;
    std::optional<int> m_hoveredRow;
    // The press that a release on the same tile completes into a click.
    struct Press {
        int row = -1;
        bool onPreviewButton = false;
    };
    Press m_press;
};

} // namespace orvanta
