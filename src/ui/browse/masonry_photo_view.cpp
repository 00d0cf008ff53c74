#include "ui/browse/masonry_photo_view.h"

#include "model/photo_item.h"
#include "ui/browse/fitted_image_cache.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace orvanta {

MasonryPhotoView::MasonryPhotoView(QWidget* parent)
    : PhotoTileGridView(parent)
{
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(resizeRest);
    connect(&m_restTimer, &QTimer::timeout, this, [this] {
        const int pixels = PhotoTileGeometry::requestPixels(m_layout.columnInfo().width);
        if (pixels != m_requestPixels) {
            m_requestPixels = pixels;
            scheduleWanted();
        }
    });
    m_deferredPaintTimer.setSingleShot(true);
    m_deferredPaintTimer.setInterval(frameInterval);
    connect(&m_deferredPaintTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

MasonryPhotoView::~MasonryPhotoView() = default;

void MasonryPhotoView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    PhotoTileGridView::setModel(model);
    if (model) {
        // Removals are not told to the view by the base class after they happened.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { relayout(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); });
    }
    relayout();
}

void MasonryPhotoView::setGridSize(double points)
{
    if (points == m_gridSize)
        return;
    // The photo at the top of the view stays at the top: the tiles shown keep the thumbnails
    // they have, drawn scaled until the new size arrives, instead of other photos coming into
    // view with none.
    std::optional<int> anchor;
    double anchorShown = 0; // how far into the view its top was
    if (const double top = verticalOffset(); top > 0) {
        std::vector<int> rows;
        m_layout.itemsIn(top, top + 1, rows);
        for (int row : rows)
            if (!anchor || m_layout.itemRect(row).top() < m_layout.itemRect(*anchor).top())
                anchor = row;
        if (anchor)
            anchorShown = m_layout.itemRect(*anchor).top() - top;
    }
    m_gridSize = points;
    relayout();
    if (anchor && *anchor < m_layout.itemCount())
        verticalScrollBar()->setValue(
            int(std::lround(m_layout.itemRect(*anchor).top() - anchorShown)));
}

void MasonryPhotoView::setSelectedIDs(const QSet<QString>& ids)
{
    if (ids == m_selectedIDs)
        return;
    m_selectedIDs = ids;
    viewport()->update();
}

void MasonryPhotoView::relayout()
{
    const double width = viewport()->width();
    std::vector<MasonryLayout::PixelSize> sizes;
    sizes.reserve(static_cast<size_t>(model() ? model()->rowCount() : 0));
    forEachRowPixelSize([&sizes](std::int64_t w, std::int64_t h) { sizes.push_back({w, h}); });
    m_layout.build(sizes, width, m_gridSize);
    m_laidOutWidth = width;
    forgetHover();
    updateGeometries();
    sizeBucketMaybeChanged();
    scheduleWanted();
    viewport()->update();
}

void MasonryPhotoView::sizeBucketMaybeChanged()
{
    const int pixels = PhotoTileGeometry::requestPixels(m_layout.columnInfo().width);
    if (pixels == m_requestPixels) {
        m_restTimer.stop();
        return;
    }
    // The first size is asked for at once; later ones once resizing has rested.
    if (m_requestPixels == 0 &&
        MasonryLayout::rawColumnWidth(viewport()->width(), m_gridSize) >= 1) {
        m_requestPixels = pixels;
        return;
    }
    m_restTimer.start();
}

void MasonryPhotoView::reset()
{
    PhotoTileGridView::reset();
    relayout();
}

void MasonryPhotoView::doItemsLayout()
{
    // Every change of rows, width or size lays out at once; the base class's delayed layout
    // after a reset has nothing left to do.
    PhotoTileGridView::doItemsLayout();
}

void MasonryPhotoView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    PhotoTileGridView::rowsInserted(parent, start, end);
    relayout();
}

void MasonryPhotoView::paintEvent(QPaintEvent* event)
{
    if (!model() || !itemDelegate())
        return;
    QPainter painter(viewport());
    const std::vector<int> rows = rowsMeeting(event->rect());

    FittedImageCache& fitted = FittedImageCache::shared();
    const bool scrolling =
        m_sinceScroll.isValid() && m_sinceScroll.elapsed() < scrollingFor.count();
    fitted.setBudget(scrolling ? std::optional(fitBudget) : std::nullopt);

    QStyleOptionViewItem option = plainTileOption();
    const QStyle::State base = option.state;
    for (int row : rows) {
        const QModelIndex index = model()->index(row, 0);
        // The delegate draws from the exact tile frame; the option carries the rounded one.
        option.rect = itemRectInViewport(row).toRect();
        option.state = base;
        if (m_selectedIDs.contains(idOfRow(row)))
            option.state |= QStyle::State_Selected;
        if (hoveredRow() == row)
            option.state |= QStyle::State_MouseOver;
        itemDelegate()->paint(&painter, option, index);
    }
    if (fitted.deferred())
        m_deferredPaintTimer.start();
    fitted.setBudget(std::nullopt);
}

void MasonryPhotoView::resizeEvent(QResizeEvent* event)
{
    PhotoTileGridView::resizeEvent(event);
    if (viewport()->width() != m_laidOutWidth)
        relayout();
    else
        updateGeometries();
    scheduleWanted();
}

void MasonryPhotoView::scrollContentsBy(int dx, int dy)
{
    m_sinceScroll.start();
    PhotoTileGridView::scrollContentsBy(dx, dy);
}

int MasonryPhotoView::wantedPixels() const
{
    // Not laid out yet (narrower than its padding): nothing to ask for.
    if (MasonryLayout::rawColumnWidth(viewport()->width(), m_gridSize) < 1)
        return 0;
    return m_requestPixels;
}

void MasonryPhotoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    forgetPress();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid() ||
        PhotoTilePainter::previewButtonRect(itemRectInViewport(index.row())).contains(point))
        return;
    Q_EMIT photoDoubleClicked(idOfRow(index.row()));
}

} // namespace orvanta
