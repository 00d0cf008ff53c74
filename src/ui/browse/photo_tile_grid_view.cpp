/*
 * Handles painting areas, scrolling, hover, clicks and thumbnail requests for a grid whose
 * subclass places the tiles in content coordinates. Viewport points gain the vertical offset
 * before a tile is looked up, and tile rectangles lose it before they are repainted or hit-tested.
 * A left press stores its row in m_press, and the release turns it into a click or a preview.
 * Scrolling drops the hover and schedules the feed, which calls back into wantedTiles for the
 * photos to load.
 */
#include "ui/browse/photo_tile_grid_view.h"

#include "model/photo_item.h"
#include "ui/browse/photo_detail_view.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/browse/thumbnail_requester.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orvanta {

PhotoTileGridView::PhotoTileGridView(QWidget* parent)
    : QAbstractItemView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(24);
    // The callback reaches pure virtual methods, so it must not run until the subclass is fully
    // constructed.
    m_feed = new VisibleThumbnailFeed(*this, nullptr, [this] { return wantedTiles(); });
}

PhotoTileGridView::~PhotoTileGridView() = default;

void PhotoTileGridView::setThumbnailRequester(ThumbnailRequester* requester)
{
    m_feed->setRequester(requester);
}

std::vector<int> PhotoTileGridView::rowsMeeting(const QRect& area) const
{
    const double top = verticalOffset();
    std::vector<int> rows;
    // QRect::bottom() is the last row of pixels inside, so 1 is added to get the far edge: an area
    // at 0 with height 100 spans 0 to 100 before the ring is added on both sides.
    tilesIn(top + area.top() - PhotoTilePainter::ringWidth,
            top + area.bottom() + 1 + PhotoTilePainter::ringWidth, rows);
    return rows;
}

QStyleOptionViewItem PhotoTileGridView::plainTileOption() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    return option;
}

void PhotoTileGridView::showOnScreen(ThumbnailRequester* requester, int generation)
{
    setThumbnailRequester(requester);
    setFileAccessGeneration(generation);
    // A bar that is always shown keeps the viewport's width from changing when the content grows
    // past one page.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    setPalette(clear);
}

void PhotoTileGridView::setFileAccessGeneration(int generation)
{
    m_feed->setGeneration(generation);
}

const PhotoItem* PhotoTileGridView::photoAt(int row) const
{
    // The cast also gives null when no model is set, so callers need no check of their own.
    const auto* rows = dynamic_cast<const PhotoRowSource*>(model());
    return rows ? rows->photoAtRow(row) : nullptr;
}

std::optional<PhotoItem> PhotoTileGridView::photoCopyAt(int row) const
{
    if (const PhotoItem* item = photoAt(row))
        return *item;
    if (!model())
        return std::nullopt;
    const QVariant value = model()->index(row, 0).data(PhotoItemRole);
    if (!value.canConvert<PhotoItem>())
        return std::nullopt;
    return value.value<PhotoItem>();
}

QString PhotoTileGridView::idOfRow(int row) const
{
    if (const PhotoItem* item = photoAt(row))
        return item->id;
    return model() ? model()->index(row, 0).data(PhotoIDRole).toString() : QString();
}

void PhotoTileGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>&)
{
    // A change in place (a mark, a lock) repaints the tiles it concerns; the layout stays.
    if (topLeft.row() == bottomRight.row()) {
        // The extra 4 pixels, also used in setHoveredRow, take in painting that reaches past the
        // tile's edge.
        viewport()->update(visualRect(topLeft).adjusted(-4, -4, 4, 4));
        return;
    }
    viewport()->update();
}

void PhotoTileGridView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    // Content of 1000.4 in a page of 600 gives a range of 0 to 401, so the last fraction can be
    // reached; content that fits gives 0 to 0.
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(contentHeight())) - page));
    QAbstractItemView::updateGeometries();
}

int PhotoTileGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRectF PhotoTileGridView::itemRectInViewport(int row) const
{
    return tileRect(row).translated(0, -verticalOffset());
}

QRect PhotoTileGridView::visualRect(const QModelIndex& index) const
{
    // The model can have more rows than the layout has placed, so the row is checked against
    // tileCount before tileRect is asked.
    if (!index.isValid() || index.row() >= tileCount())
        return {};
    return itemRectInViewport(index.row()).toAlignedRect();
}

void PhotoTileGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= tileCount())
        return;
    const QRectF rect = tileRect(index.row());
    const int top = verticalOffset();
    const int height = viewport()->height();
    // Starting from the current offset means a tile already in view doesn't move the grid. With
    // offset 100, height 600 and padding 10, a tile ending at 750 passes 700 and gives 750 + 10 -
    // 600 = 160. The top is tested first, so a tile that sticks out at both ends shows its top.
    // The scroll bar clamps values outside its range.
    int value = top;
    if (hint == PositionAtTop || (hint == EnsureVisible && rect.top() < top))
        value = static_cast<int>(rect.top() - scrollPadding());
    else if (hint == PositionAtBottom || (hint == EnsureVisible && rect.bottom() > top + height))
        value = static_cast<int>(std::ceil(rect.bottom() + scrollPadding() - height));
    else if (hint == PositionAtCenter)
        value = static_cast<int>(rect.center().y() - height / 2.0);
    verticalScrollBar()->setValue(value);
}

QModelIndex PhotoTileGridView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    // A point in a gap between tiles finds no row and yields an invalid index, which the mouse
    // handlers take as no tile.
    const auto row = tileAt(QPointF(point) + QPointF(0, verticalOffset()));
    return row ? model()->index(*row, 0) : QModelIndex();
}

QString PhotoTileGridView::idAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? idOfRow(index.row()) : QString();
}

QModelIndex PhotoTileGridView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // Returning the current index keeps the cursor keys from moving to another tile.
    return currentIndex();
}

std::vector<int> PhotoTileGridView::visibleRows() const
{
    std::vector<int> rows;
    const double top = verticalOffset();
    tilesIn(top, top + viewport()->height(), rows);
    return rows;
}

void PhotoTileGridView::scrollContentsBy(int dx, int dy)
{
    // The bar already holds the new value here, so after the shift setHoveredRow repaints the old
    // tile at its new place. Hover returns with the next mouse move or left press on a tile.
    viewport()->scroll(dx, dy);
    if (m_hoveredRow)
        setHoveredRow(std::nullopt);
    scheduleWanted();
}

void PhotoTileGridView::scheduleWanted()
{
    m_feed->schedule();
}

QList<VisibleThumbnailFeed::Wanted> PhotoTileGridView::wantedTiles() const
{
    // A grid not laid out yet loads nothing.
    const int pixels = wantedPixels();
    if (pixels < 1)
        return {};
    // A view 800 high at offset 1000 has a margin of 200 and asks for tiles from 800 to 2000.
    const double margin = viewport()->height() * loadMargin;
    const double top = verticalOffset();
    const double bottom = top + viewport()->height();
    std::vector<int> rows;
    tilesIn(top - margin, bottom + margin, rows);
    // The tiles in view first, as the eye reads them (top to bottom, then left to right); then
    // the margin, nearest first. The requester loads in this order.
    std::vector<std::tuple<double, double, double, int>> ordered; // away, top, left, row
    ordered.reserve(rows.size());
    for (int row : rows) {
        const QRectF tile = tileRect(row);
        // A tile even partly in view counts as 0 away; with the view starting at 1000, one that
        // ends at 900 is 100 away.
        const double away = tile.bottom() < top   ? top - tile.bottom()
                            : tile.top() > bottom ? tile.top() - bottom
                                                  : 0;
        ordered.emplace_back(away, tile.top(), tile.left(), row);
    }
    // Tuples compare field by field, so distance decides first, then top, then left, and the row
    // settles ties.
    std::sort(ordered.begin(), ordered.end());
    QList<VisibleThumbnailFeed::Wanted> wants;
    wants.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& entry : ordered) {
        const int row = std::get<3>(entry);
        // Rows without a photo are skipped, so the list can be shorter than the space reserved.
        if (const auto item = photoCopyAt(row))
            wants.append({{ThumbnailSubject::of(*item), pixels}, row});
    }
    return wants;
}

void PhotoTileGridView::setHoveredRow(std::optional<int> row)
{
    if (row == m_hoveredRow)
        return;
    const auto tileArea = [this](int r) {
        return itemRectInViewport(r).toAlignedRect().adjusted(-4, -4, 4, 4);
    };
    // The old tile is marked for repaint before its row is overwritten, and the new one after.
    if (m_hoveredRow)
        viewport()->update(tileArea(*m_hoveredRow));
    m_hoveredRow = row;
    if (m_hoveredRow)
        viewport()->update(tileArea(*m_hoveredRow));
}

bool PhotoTileGridView::viewportEvent(QEvent* event)
{
    // No move event follows once the pointer is outside, so the hover has to end here.
    if (event->type() == QEvent::Leave)
        setHoveredRow(std::nullopt);
    return QAbstractItemView::viewportEvent(event);
}

void PhotoTileGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredRow(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
}

void PhotoTileGridView::mousePressEvent(QMouseEvent* event)
{
    // Any new press replaces the stored one, so pressing the right button during a left press
    // cancels the click.
    m_press = Press{};
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return;
    // Restores the hover after a scroll cleared it under a resting pointer.
    setHoveredRow(index.row());
    m_press.row = index.row();
    m_press.onPreviewButton =
        PhotoTilePainter::previewButtonRect(itemRectInViewport(index.row())).contains(point);
}

void PhotoTileGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const Press press = m_press;
    // Cleared before anything is opened or clicked, so code run from there finds no press left to
    // complete.
    m_press = Press{};
    if (event->button() != Qt::LeftButton || press.row < 0)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only the row has to match. A press on the preview button still opens the viewer when
    // released elsewhere on the same tile.
    if (!index.isValid() || index.row() != press.row)
        return;
    const QString id = idOfRow(press.row);
    if (press.onPreviewButton)
        openPreview(press.row);
    else
        tileClicked(id, event->modifiers());
}

void PhotoTileGridView::openPreview(int row)
{
    // Slots run before the viewer opens, and the photo is read from the model only afterwards.
    // With another kind of delegate the signal is all that happens.
    Q_EMIT previewRequested(idOfRow(row));
    // The tiles' delegate draws the button, so every grid that shows it opens the viewer.
    const auto* tiles = qobject_cast<const PhotoTileDelegate*>(itemDelegate());
    if (!tiles || !model())
        return;
    if (const auto item = tiles->currentItem(model()->index(row, 0)))
        PhotoDetailView::openViewer(tiles->appState(), *item, this);
}

void PhotoTileGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // Delivered for the viewport, in its coordinates.
    const QString id = idAt(event->pos());
    // A right click in a gap gives an empty id and no signal.
    if (!id.isEmpty())
        Q_EMIT photoContextMenuRequested(id, event->globalPos());
}

} // namespace orvanta
