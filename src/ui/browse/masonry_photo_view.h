#pragma once

#include "ui/browse/masonry_layout.h"
#include "ui/browse/photo_tile_grid_view.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>

namespace orvanta {

// The photo grid: columns as many as fit the tile size, each photo in the shortest column so
// far at its own aspect ratio. Only the tiles in view are painted (found by binary search per
// column) and only they ask for thumbnails. The column layout is made again only when the rows,
// the width or the tile size change, never for a change of marks.
//
// Selection is not the view's own: the owner gives the selected ids and reacts to clicks. A
// resize draws the images already held, scaled; a new thumbnail size is asked for only when the
// size bucket changed and the resize has rested.
class MasonryPhotoView : public PhotoTileGridView {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds resizeRest{150};
    // A paint within this time of a scroll step counts as scrolling; it spends at most fitBudget
    // fitting thumbnails, and tiles left over are painted again a frame later.
    static constexpr std::chrono::milliseconds scrollingFor{150};
    static constexpr std::chrono::microseconds fitBudget{6000};
    static constexpr std::chrono::milliseconds frameInterval{16};

    explicit MasonryPhotoView(QWidget* parent = nullptr);
    ~MasonryPhotoView() override;

    void setModel(QAbstractItemModel* model) override;

    double gridSize() const { return m_gridSize; }
    void setGridSize(double points);
    void setSelectedIDs(const QSet<QString>& ids);
    const QSet<QString>& selectedIDs() const { return m_selectedIDs; }

    const MasonryLayout& masonry() const { return m_layout; }
    // The thumbnail size in pixels the tiles ask for now.
    int requestPixels() const { return m_requestPixels; }

    void reset() override;
    void doItemsLayout() override;

Q_SIGNALS:
    void photoClicked(const QString& id, Qt::KeyboardModifiers modifiers);
    void photoDoubleClicked(const QString& id);

protected:
    int tileCount() const override { return m_layout.itemCount(); }
    QRectF tileRect(int row) const override { return m_layout.itemRect(row); }
    std::optional<int> tileAt(QPointF point) const override { return m_layout.itemAt(point); }
    void tilesIn(double top, double bottom, std::vector<int>& rows) const override
    {
        m_layout.itemsIn(top, bottom, rows);
    }
    double contentHeight() const override { return m_layout.contentHeight(); }
    double scrollPadding() const override { return MasonryLayout::padding; }
    int wantedPixels() const override;
    void tileClicked(const QString& id, Qt::KeyboardModifiers modifiers) override
    {
        Q_EMIT photoClicked(id, modifiers);
    }

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void relayout();
    void sizeBucketMaybeChanged();

    MasonryLayout m_layout;
    double m_gridSize = 120;
    double m_laidOutWidth = -1;
    QSet<QString> m_selectedIDs;
    int m_requestPixels = 0;
    QTimer m_restTimer;
    QElapsedTimer m_sinceScroll;
    QTimer m_deferredPaintTimer;
};

} // namespace orvanta
