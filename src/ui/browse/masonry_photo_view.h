#pragma once

#include "ui/browse/masonry_layout.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>
#include <vector>

namespace orvanta {

struct PhotoItem;
class ThumbnailRequester;

// The photo grid: columns as many as fit the tile size, each photo in the shortest column so
// far at its own aspect ratio. Only the tiles in view are painted (found by binary search per
// column) and only they ask for thumbnails. The column layout is made again only when the rows,
// the width or the tile size change, never for a change of marks.
//
// Selection is not the view's own: the owner gives the selected ids and reacts to clicks. A
// resize draws the images already held, scaled; a new thumbnail size is asked for only when the
// size bucket changed and the resize has rested.
class MasonryPhotoView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds resizeRest{150};
    // Tiles this far (as a share of the view's height) above and below the view load too.
    static constexpr double loadMargin = 0.25;

    explicit MasonryPhotoView(QWidget* parent = nullptr);
    ~MasonryPhotoView() override;

    void setModel(QAbstractItemModel* model) override;

    double gridSize() const { return m_gridSize; }
    void setGridSize(double points);
    void setSelectedIDs(const QSet<QString>& ids);
    const QSet<QString>& selectedIDs() const { return m_selectedIDs; }
    void setThumbnailRequester(ThumbnailRequester* requester);
    void setFileAccessGeneration(int generation);

    const MasonryLayout& masonry() const { return m_layout; }
    // The thumbnail size in pixels the tiles ask for now.
    int requestPixels() const { return m_requestPixels; }
    // The rows painted for the current scroll position, column by column.
    std::vector<int> visibleRows() const;
    // The photo id under a point of the viewport; empty when none.
    QString idAt(const QPoint& point) const;
    QString idOfRow(int row) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void doItemsLayout() override;

Q_SIGNALS:
    void photoClicked(const QString& id, Qt::KeyboardModifiers modifiers);
    void photoDoubleClicked(const QString& id);
    void photoContextMenuRequested(const QString& id, const QPoint& globalPosition);
    void previewRequested(const QString& id);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    void updateGeometries() override;

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const PhotoItem* photoAt(int row) const;
    std::optional<PhotoItem> photoCopyAt(int row) const;
    void relayout();
    void sizeBucketMaybeChanged();
    void scheduleWanted();
    void updateWanted();
    void thumbnailChanged(const QString& id);
    void setHoveredRow(std::optional<int> row);
    QRectF itemRectInViewport(int row) const;

    MasonryLayout m_layout;
    double m_gridSize = 120;
    double m_laidOutWidth = -1;
    QSet<QString> m_selectedIDs;
    QPointer<ThumbnailRequester> m_requester;
    int m_generation = 0;
    int m_requestPixels = 0;
    QTimer m_restTimer;
    QTimer m_wantTimer;
    QHash<QString, int> m_requestedRows; // id → row of the tiles that asked last
    std::optional<int> m_hoveredRow;
    // The press that a release on the same tile completes into a click.
    struct Press {
        int row = -1;
        bool onPreviewButton = false;
    };
    Press m_press;
};

} // namespace orvanta
