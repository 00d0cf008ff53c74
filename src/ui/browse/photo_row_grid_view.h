#pragma once

#include "ui/browse/row_grid_layout.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

namespace orvanta {

struct PhotoItem;
class ThumbnailRequester;

// A grid of photo tiles in rows with adaptive columns (the marked photos, the cleanup
// categories): tiles of a fixed width at their photo's aspect, each row as tall as its tallest
// tile. Paints only the tiles in view and asks thumbnails only for them; the layout is made
// again when the rows or the width change, never for a change of marks. The tiles are painted
// by the item delegate (PhotoTileDelegate).
class PhotoRowGridView : public QAbstractItemView {
    Q_OBJECT
public:
    // Tiles this far (as a share of the view's height) above and below the view load too.
    static constexpr double loadMargin = 0.25;

    explicit PhotoRowGridView(const RowGridLayout::Spec& spec = {}, QWidget* parent = nullptr);
    ~PhotoRowGridView() override;

    void setModel(QAbstractItemModel* model) override;
    void setThumbnailRequester(ThumbnailRequester* requester);
    void setFileAccessGeneration(int generation);

    const RowGridLayout& grid() const { return m_layout; }
    // The thumbnail size in pixels the tiles ask for.
    int requestPixels() const;
    QString idOfRow(int row) const;
    // The photo id under a point of the viewport; empty when none.
    QString idAt(const QPoint& point) const;
    std::vector<int> visibleRows() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void doItemsLayout() override;

Q_SIGNALS:
    void photoClicked(const QString& id);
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
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<PhotoItem> photoAt(int row) const;
    void relayout();
    void scheduleWanted();
    void updateWanted();
    void thumbnailChanged(const QString& id);
    void setHoveredRow(std::optional<int> row);
    QRectF itemRectInViewport(int row) const;

    RowGridLayout::Spec m_spec;
    RowGridLayout m_layout;
    double m_laidOutWidth = -1;
    QPointer<ThumbnailRequester> m_requester;
    int m_generation = 0;
    QTimer m_wantTimer;
    QHash<QString, int> m_requestedRows;
    std::optional<int> m_hoveredRow;
    struct Press {
        int row = -1;
        bool onPreviewButton = false;
    };
    Press m_press;
};

} // namespace orvanta
