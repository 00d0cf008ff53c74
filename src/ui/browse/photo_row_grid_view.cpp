/*
 * Lays out photo tiles in a grid from their pixel sizes and paints those that meet the exposed
 * area. Changes to the rows or the width lead to relayout, which rebuilds m_layout as a whole;
 * painting, hit testing and scrolling then read their geometry from it. The width used is kept, so
 * that a resize in height alone does not compute the grid again.
 */
#include "ui/browse/photo_row_grid_view.h"

#include "model/photo_item.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace orvanta {

PhotoRowGridView::PhotoRowGridView(const RowGridLayout::Spec& spec, QWidget* parent)
    : PhotoTileGridView(parent)
    , m_spec(spec)
{
}

PhotoRowGridView::~PhotoRowGridView() = default;

void PhotoRowGridView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    PhotoTileGridView::setModel(model);
    if (model) {
        // Insertions and resets arrive through the overrides below. These two signals are sent
        // once the rows have gone or moved, so relayout reads the new row order.
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { relayout(); });
    }
    relayout();
}

int PhotoRowGridView::requestPixels() const
{
    return PhotoTileGeometry::requestPixels(m_layout.cellWidth());
}

int PhotoRowGridView::wantedPixels() const
{
    // Narrower than its padding, the grid is not laid out yet.
    return viewport()->width() <= 2 * m_spec.padding ? 0 : requestPixels();
}

void PhotoRowGridView::relayout()
{
    const double width = viewport()->width();
    const double cell = RowGridLayout::cellWidthFor(width, m_spec);
    std::vector<double> heights;
    heights.reserve(std::size_t(model() ? model()->rowCount() : 0));
    // Collects one height per row in model order, because the layout addresses tiles by row
    // number.
    forEachRowPixelSize([&](std::int64_t w, std::int64_t h) {
        heights.push_back(PhotoTileGeometry::tileHeight(w, h, cell, false));
    });
    m_layout.build(heights, width, m_spec);
    // resizeEvent compares against this width to decide whether the grid must be built again.
    m_laidOutWidth = width;
    forgetHover();
    updateGeometries();
    scheduleWanted();
    viewport()->update();
}

void PhotoRowGridView::reset()
{
    // The base class clears its own state first; the layout is then made from the model's new
    // rows.
    PhotoTileGridView::reset();
    relayout();
}

void PhotoRowGridView::doItemsLayout()
{
    PhotoTileGridView::doItemsLayout();
    relayout();
}

void PhotoRowGridView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    PhotoTileGridView::rowsInserted(parent, start, end);
    relayout();
}

void PhotoRowGridView::paintEvent(QPaintEvent* event)
{
    if (!model() || !itemDelegate())
        return;
    QPainter painter(viewport());
    const std::vector<int> rows = rowsMeeting(event->rect());
    QStyleOptionViewItem option = plainTileOption();
    const QStyle::State base = option.state;
    for (int row : rows) {
        option.rect = itemRectInViewport(row).toRect();
        // Starts again from the plain state for each tile, or the hover flag would carry over to
        // the tiles painted after the hovered one.
        option.state = base;
        if (hoveredRow() == row)
            option.state |= QStyle::State_MouseOver;
        itemDelegate()->paint(&painter, option, model()->index(row, 0));
    }
}

void PhotoRowGridView::resizeEvent(QResizeEvent* event)
{
    PhotoTileGridView::resizeEvent(event);
    // Tile sizes depend on the width alone. A change in height needs just new scroll ranges,
    // though other tiles may now be in view and want thumbnails.
    if (viewport()->width() != m_laidOutWidth)
        relayout();
    else
        updateGeometries();
    scheduleWanted();
}

} // namespace orvanta
