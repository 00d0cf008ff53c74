#include "ui/browse/photo_row_grid_view.h"

#include "model/photo_item.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/photo_tile_painter.h"
#include "ui/browse/thumbnail_requester.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace orvanta {

PhotoRowGridView::PhotoRowGridView(const RowGridLayout::Spec& spec, QWidget* parent)
    : QAbstractItemView(parent)
    , m_spec(spec)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(24);
    m_wantTimer.setSingleShot(true);
    m_wantTimer.setInterval(0);
    connect(&m_wantTimer, &QTimer::timeout, this, &PhotoRowGridView::updateWanted);
}

PhotoRowGridView::~PhotoRowGridView() = default;

void PhotoRowGridView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { relayout(); });
        connect(model, &QAbstractItemModel::rowsMoved, this, [this] { relayout(); });
    }
    relayout();
}

void PhotoRowGridView::setThumbnailRequester(ThumbnailRequester* requester)
{
    if (m_requester)
        disconnect(m_requester, nullptr, this, nullptr);
    m_requester = requester;
    if (m_requester)
        connect(m_requester, &ThumbnailRequester::thumbnailChanged, this,
                &PhotoRowGridView::thumbnailChanged);
    scheduleWanted();
}

void PhotoRowGridView::setFileAccessGeneration(int generation)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    scheduleWanted();
}

int PhotoRowGridView::requestPixels() const
{
    return PhotoTileGeometry::requestPixels(m_layout.cellWidth());
}

std::optional<PhotoItem> PhotoRowGridView::photoAt(int row) const
{
    if (const auto* rows = dynamic_cast<const PhotoRowSource*>(model()))
        if (const PhotoItem* item = rows->photoAtRow(row))
            return *item;
    if (!model())
        return std::nullopt;
    const QVariant value = model()->index(row, 0).data(PhotoItemRole);
    if (!value.canConvert<PhotoItem>())
        return std::nullopt;
    return value.value<PhotoItem>();
}

QString PhotoRowGridView::idOfRow(int row) const
{
    if (const auto* rows = dynamic_cast<const PhotoRowSource*>(model()))
        if (const PhotoItem* item = rows->photoAtRow(row))
            return item->id;
    return model() ? model()->index(row, 0).data(PhotoIDRole).toString() : QString();
}

void PhotoRowGridView::relayout()
{
    const double width = viewport()->width();
    const int rows = model() ? model()->rowCount() : 0;
    const double cell = RowGridLayout::cellWidthFor(width, m_spec);
    std::vector<double> heights;
    heights.reserve(std::size_t(std::max(0, rows)));
    const auto* rowSource = dynamic_cast<const PhotoRowSource*>(model());
    for (int row = 0; row < rows; ++row) {
        if (const PhotoItem* item = rowSource ? rowSource->photoAtRow(row) : nullptr) {
            heights.push_back(PhotoTileGeometry::tileHeight(*item, cell, false));
        } else {
            const QSize size = model()->index(row, 0).data(PixelSizeRole).toSize();
            heights.push_back(
                PhotoTileGeometry::tileHeight(size.width(), size.height(), cell, false));
        }
    }
    m_layout.build(heights, width, m_spec);
    m_laidOutWidth = width;
    m_hoveredRow.reset();
    updateGeometries();
    scheduleWanted();
    viewport()->update();
}

void PhotoRowGridView::reset()
{
    QAbstractItemView::reset();
    relayout();
}

void PhotoRowGridView::doItemsLayout()
{
    QAbstractItemView::doItemsLayout();
    relayout();
}

void PhotoRowGridView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    relayout();
}

void PhotoRowGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>&)
{
    if (topLeft.row() == bottomRight.row()) {
        viewport()->update(visualRect(topLeft).adjusted(-4, -4, 4, 4));
        return;
    }
    viewport()->update();
}

void PhotoRowGridView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, int(std::ceil(m_layout.contentHeight())) - page));
    QAbstractItemView::updateGeometries();
}

int PhotoRowGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRectF PhotoRowGridView::itemRectInViewport(int row) const
{
    return m_layout.itemRect(row).translated(0, -verticalOffset());
}

QRect PhotoRowGridView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_layout.itemCount())
        return {};
    return itemRectInViewport(index.row()).toAlignedRect();
}

void PhotoRowGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= m_layout.itemCount())
        return;
    const QRectF rect = m_layout.itemRect(index.row());
    const int top = verticalOffset();
    const int height = viewport()->height();
    int value = top;
    if (hint == PositionAtTop || (hint == EnsureVisible && rect.top() < top))
        value = int(rect.top() - m_spec.padding);
    else if (hint == PositionAtBottom || (hint == EnsureVisible && rect.bottom() > top + height))
        value = int(std::ceil(rect.bottom() + m_spec.padding - height));
    else if (hint == PositionAtCenter)
        value = int(rect.center().y() - height / 2.0);
    verticalScrollBar()->setValue(value);
}

QModelIndex PhotoRowGridView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    const auto row = m_layout.itemAt(QPointF(point) + QPointF(0, verticalOffset()));
    return row ? model()->index(*row, 0) : QModelIndex();
}

QString PhotoRowGridView::idAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? idOfRow(index.row()) : QString();
}

QModelIndex PhotoRowGridView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return currentIndex();
}

std::vector<int> PhotoRowGridView::visibleRows() const
{
    std::vector<int> rows;
    const double top = verticalOffset();
    m_layout.itemsIn(top, top + viewport()->height(), rows);
    return rows;
}

void PhotoRowGridView::paintEvent(QPaintEvent* event)
{
    if (!model() || !itemDelegate())
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const double top = verticalOffset();
    std::vector<int> rows;
    m_layout.itemsIn(top + area.top() - PhotoTilePainter::ringWidth,
                     top + area.bottom() + 1 + PhotoTilePainter::ringWidth, rows);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base =
        option.state & ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    for (int row : rows) {
        option.rect = itemRectInViewport(row).toRect();
        option.state = base;
        if (m_hoveredRow == row)
            option.state |= QStyle::State_MouseOver;
        itemDelegate()->paint(&painter, option, model()->index(row, 0));
    }
}

void PhotoRowGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    if (viewport()->width() != m_laidOutWidth)
        relayout();
    else
        updateGeometries();
    scheduleWanted();
}

void PhotoRowGridView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
    if (m_hoveredRow)
        setHoveredRow(std::nullopt);
    scheduleWanted();
}

void PhotoRowGridView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    scheduleWanted();
}

void PhotoRowGridView::hideEvent(QHideEvent* event)
{
    QAbstractItemView::hideEvent(event);
    // A hidden grid loads nothing.
    m_wantTimer.stop();
    m_requestedRows.clear();
    if (m_requester)
        m_requester->clear();
}

void PhotoRowGridView::scheduleWanted()
{
    if (!m_wantTimer.isActive())
        m_wantTimer.start();
}

void PhotoRowGridView::updateWanted()
{
    if (!m_requester)
        return;
    m_requestedRows.clear();
    if (!isVisible() || viewport()->width() <= 2 * m_spec.padding) {
        m_requester->clear();
        return;
    }
    const double margin = viewport()->height() * loadMargin;
    const double top = verticalOffset();
    std::vector<int> rows;
    m_layout.itemsIn(top - margin, top + viewport()->height() + margin, rows);
    QList<ThumbnailRequester::Want> wants;
    wants.reserve(qsizetype(rows.size()));
    const int pixels = requestPixels();
    for (int row : rows) {
        const auto item = photoAt(row);
        if (!item)
            continue;
        wants.append({ThumbnailSubject::of(*item), pixels});
        m_requestedRows.insert(item->id, row);
    }
    m_requester->setWanted(wants, m_generation);
}

void PhotoRowGridView::thumbnailChanged(const QString& id)
{
    const auto found = m_requestedRows.constFind(id);
    if (found != m_requestedRows.cend())
        viewport()->update(itemRectInViewport(*found).toAlignedRect());
}

void PhotoRowGridView::setHoveredRow(std::optional<int> row)
{
    if (row == m_hoveredRow)
        return;
    const auto tileArea = [this](int r) {
        return itemRectInViewport(r).toAlignedRect().adjusted(-4, -4, 4, 4);
    };
    if (m_hoveredRow)
        viewport()->update(tileArea(*m_hoveredRow));
    m_hoveredRow = row;
    if (m_hoveredRow)
        viewport()->update(tileArea(*m_hoveredRow));
}

bool PhotoRowGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        setHoveredRow(std::nullopt);
    return QAbstractItemView::viewportEvent(event);
}

void PhotoRowGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredRow(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
}

void PhotoRowGridView::mousePressEvent(QMouseEvent* event)
{
    m_press = Press{};
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return;
    setHoveredRow(index.row());
    m_press.row = index.row();
    m_press.onPreviewButton =
        PhotoTilePainter::previewButtonRect(itemRectInViewport(index.row())).contains(point);
}

void PhotoRowGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const Press press = m_press;
    m_press = Press{};
    if (event->button() != Qt::LeftButton || press.row < 0)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != press.row)
        return;
    const QString id = idOfRow(press.row);
    if (press.onPreviewButton)
        Q_EMIT previewRequested(id);
    else
        Q_EMIT photoClicked(id);
}

void PhotoRowGridView::contextMenuEvent(QContextMenuEvent* event)
{
    const QString id = idAt(event->pos());
    if (!id.isEmpty())
        Q_EMIT photoContextMenuRequested(id, event->globalPos());
}

} // namespace orvanta
