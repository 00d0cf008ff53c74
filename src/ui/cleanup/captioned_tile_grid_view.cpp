/*
 * Places equal cells in columns by arithmetic and paints the tiles and captions that meet the
 * exposed area. relayout derives the columns from the viewport's width, and cellRect turns a row
 * number into a place from them; hit testing, the rows in a band and the content height follow the
 * same sums and must change together. Rectangles are in content coordinates, with the scroll
 * offset subtracted at painting. Scrolls and row changes start a clock that makes paintEvent
 * spread the fitting of thumbnails over several frames.
 */
#include "ui/cleanup/captioned_tile_grid_view.h"

#include "model/photo_item.h"
#include "ui/browse/fitted_image_cache.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanta {

CaptionedTileGridView::CaptionedTileGridView(const Spec& spec, QWidget* parent)
    : PhotoTileGridView(parent)
    , m_spec(spec)
{
    // Single shot, so that starting it again while it waits still leads to one repaint.
    m_deferredPaint.setSingleShot(true);
    m_deferredPaint.setInterval(frameInterval);
    connect(&m_deferredPaint, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

void CaptionedTileGridView::scrollContentsBy(int dx, int dy)
{
    // Started before the base class scrolls, so a paint caused by the scroll already counts as
    // moving.
    m_sinceMove.start();
    PhotoTileGridView::scrollContentsBy(dx, dy);
}

void CaptionedTileGridView::setModel(QAbstractItemModel* model)
{
    // Has to come before the base call, after which model() returns the new model. Without it the
    // old model would go on reporting removals here.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, &QAbstractItemModel::rowsRemoved, this, nullptr);
    PhotoTileGridView::setModel(model);
    // Insertions arrive through the rowsInserted override; removals are taken from the model's
    // signal, which is sent when the row count is already the new one.
    if (model)
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int) {
                    if (!parent.isValid())
                        rowsChangedFrom(first);
                });
}

void CaptionedTileGridView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    PhotoTileGridView::rowsInserted(parent, first, last);
    if (!parent.isValid())
        rowsChangedFrom(first);
}

// Handles both insertion and removal. After a removal at the end `first` equals the row count,
// which is why cellRect is used here: tileRect would return an empty rectangle.
void CaptionedTileGridView::rowsChangedFrom(int first)
{
    m_sinceMove.start();
    // The tiles before `first` keep their places and their photos.
    if (hoveredRow() && *hoveredRow() >= first)
        setHoveredRow(std::nullopt);
    forgetPress();
    // Clamps the offset of a list that got shorter; the scroll repaints what it exposes.
    updateGeometries();
    // Read after updateGeometries, which may have changed the offset. Raised by ringWidth so that
    // a ring around the tiles of this line is repainted as well.
    const double top = cellRect(first).top() - verticalOffset() - PhotoTilePainter::ringWidth;
    const int height = viewport()->height();
    if (top >= height)
        return;
    // Repaints the full width from the line of `first` down, including tiles before it on that
    // line; a line that starts above the viewport is cut to 0.
    const int y = std::max(0, int(std::floor(top)));
    viewport()->update(QRect(0, y, viewport()->width(), height - y));
    scheduleWanted();
}

void CaptionedTileGridView::reset()
{
    PhotoTileGridView::reset();
    relayout();
}

void CaptionedTileGridView::doItemsLayout()
{
    PhotoTileGridView::doItemsLayout();
    relayout();
}

// Fits as many minimum columns as possible, then widens them up to the maximum and centres what is
// left over. For a viewport of 800, inner is 768, 780 / 142 gives 5 columns of 144, and the left
// edge is 16. For 250, one column stops at 180 and starts at 16 + 19 = 35.
void CaptionedTileGridView::relayout()
{
    const double inner = std::max(1.0, viewport()->width() - 2 * m_spec.padding);
    m_columns = std::max(1, int(std::floor((inner + m_spec.columnSpacing) /
                                           (m_spec.minimumColumn + m_spec.columnSpacing))));
    m_columnWidth = std::min(m_spec.maximumColumn,
                             (inner - (m_columns - 1) * m_spec.columnSpacing) / m_columns);
    const double used = m_columns * m_columnWidth + (m_columns - 1) * m_spec.columnSpacing;
    m_left = m_spec.padding + std::max(0.0, (inner - used) / 2);
    forgetHover();
    updateGeometries();
    scheduleWanted();
    viewport()->update();
}

int CaptionedTileGridView::tileCount() const
{
    return model() ? model()->rowCount() : 0;
}

QRectF CaptionedTileGridView::cellRect(int row) const
{
    const int column = row % m_columns;
    const int line = row / m_columns;
    const double height = m_spec.tileSize + m_spec.captionHeight;
    return QRectF(m_left + column * (m_columnWidth + m_spec.columnSpacing),
                  m_spec.padding + line * (height + m_spec.rowSpacing), m_columnWidth, height);
}

QRectF CaptionedTileGridView::tileRect(int row) const
{
    if (row < 0 || row >= tileCount())
        return {};
    const QRectF cell = cellRect(row);
    const double side = m_spec.tileSize;
    // The whole photo within the square, centred across and standing on the caption.
    double width = side;
    double height = side;
    if (const PhotoItem* item = photoAt(row)) {
        // The photo's height at full width decides the case: 210 is too tall for 140, so the width
        // becomes round(140 * 140 / 210) = 93; a height of 93 fits and leaves 47 free above the
        // photo.
        const double tall = PhotoTileGeometry::tileHeight(*item, side, false);
        if (tall > side)
            width = std::round(side * side / tall);
        else
            height = tall;
    }
    return QRectF(cell.center().x() - width / 2, cell.top() + (side - height), width, height);
}

// Finds the cell by division, then tests the photo's own rectangle, so gaps, captions and the
// blank beside a narrow photo give no tile.
std::optional<int> CaptionedTileGridView::tileAt(QPointF point) const
{
    const double height = m_spec.tileSize + m_spec.captionHeight;
    const int line = int(std::floor((point.y() - m_spec.padding) / (height + m_spec.rowSpacing)));
    const int column =
        int(std::floor((point.x() - m_left) / (m_columnWidth + m_spec.columnSpacing)));
    // Without the column test, a point right of the last column would be taken for the first tile
    // of the next line.
    if (line < 0 || column < 0 || column >= m_columns)
        return std::nullopt;
    const int row = line * m_columns + column;
    if (row >= tileCount() || !tileRect(row).contains(point))
        return std::nullopt;
    return row;
}

void CaptionedTileGridView::tilesIn(double top, double bottom, std::vector<int>& rows) const
{
    rows.clear();
    const int count = tileCount();
    if (count == 0)
        return;
    const double height = m_spec.tileSize + m_spec.captionHeight + m_spec.rowSpacing;
    const int first = std::max(0, int(std::floor((top - m_spec.padding) / height)));
    const int last = int(std::floor((bottom - m_spec.padding) / height));
    for (int line = first; line <= last; ++line)
        for (int column = 0; column < m_columns; ++column) {
            const int row = line * m_columns + column;
            if (row >= count)
                return;
            rows.push_back(row);
        }
}

double CaptionedTileGridView::contentHeight() const
{
    const int count = tileCount();
    if (count == 0)
        return 0;
    // Rounds up, so a partly filled line counts: 11 photos in 5 columns make 3 lines, and 32 + 3 *
    // 176 + 2 * 12 = 584 in height.
    const int lines = (count + m_columns - 1) / m_columns;
    return 2 * m_spec.padding + lines * (m_spec.tileSize + m_spec.captionHeight) +
           (lines - 1) * m_spec.rowSpacing;
}

// Gives 0 while the viewport is no wider than its two paddings and has no room for tiles.
int CaptionedTileGridView::wantedPixels() const
{
    return viewport()->width() <= 2 * m_spec.padding
               ? 0
               : PhotoTileGeometry::requestPixels(m_spec.tileSize);
}

void CaptionedTileGridView::paintEvent(QPaintEvent* event)
{
    if (!model() || !itemDelegate())
        return;
    QPainter painter(viewport());
    const std::vector<int> rows = rowsMeeting(event->rect());
    const double top = verticalOffset();
    // While the list scrolls or grows, a page of new thumbnails is fitted over a few frames
    // rather than in one long one; at rest every tile is painted whole.
    FittedImageCache& fitted = FittedImageCache::shared();
    // The clock is invalid until the first scroll or row change, so a first paint has no budget.
    const bool moving = m_sinceMove.isValid() && m_sinceMove.elapsed() < movingFor.count();
    fitted.setBudget(moving ? std::optional(fitBudget) : std::nullopt);
    QStyleOptionViewItem option = plainTileOption();
    const QStyle::State base = option.state;
    for (int row : rows) {
        const PhotoItem* item = photoAt(row);
        option.rect = itemRectInViewport(row).toRect();
        // The option is shared by the loop, so the state is reset for each tile; otherwise hover
        // or selection would carry over to the next.
        option.state = base;
        if (hoveredRow() == row)
            option.state |= QStyle::State_MouseOver;
        if (m_isSelected && item && m_isSelected(item->id))
            option.state |= QStyle::State_Selected;
        itemDelegate()->paint(&painter, option, model()->index(row, 0));
        if (m_captionPainter && item) {
            const QRectF cell = cellRect(row).translated(0, -top);
            // As wide as the tile's square and centred on the cell, so a narrow photo does not
            // narrow its caption.
            const QRectF caption(cell.center().x() - m_spec.tileSize / 2,
                                 cell.top() + m_spec.tileSize, m_spec.tileSize,
                                 m_spec.captionHeight);
            // Keeps the pen, brush and font set by the caption painter from reaching the next
            // tile.
            painter.save();
            m_captionPainter(painter, caption, *item);
            painter.restore();
        }
    }
    // Tiles put off by the budget get another paint one frame later, and this repeats until none
    // is left over.
    if (fitted.deferred())
        m_deferredPaint.start();
    // The cache is shared, so the budget must not outlast this paint and limit others that use it.
    fitted.setBudget(std::nullopt);
}

void CaptionedTileGridView::resizeEvent(QResizeEvent* event)
{
    PhotoTileGridView::resizeEvent(event);
    // The columns depend on the width, so they are worked out again after the base class has
    // handled the resize.
    relayout();
}

} // namespace orvanta
