#include "ui/browse/masonry_photo_view.h"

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

MasonryPhotoView::MasonryPhotoView(QWidget* parent)
    : QAbstractItemView(parent)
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

    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(resizeRest);
    connect(&m_restTimer, &QTimer::timeout, this, [this] {
        const int pixels = PhotoTileGeometry::requestPixels(m_layout.columnInfo().width);
        if (pixels != m_requestPixels) {
            m_requestPixels = pixels;
            scheduleWanted();
        }
    });
    m_wantTimer.setSingleShot(true);
    m_wantTimer.setInterval(0);
    connect(&m_wantTimer, &QTimer::timeout, this, &MasonryPhotoView::updateWanted);
}

MasonryPhotoView::~MasonryPhotoView() = default;

void MasonryPhotoView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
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
    m_gridSize = points;
    relayout();
}

void MasonryPhotoView::setSelectedIDs(const QSet<QString>& ids)
{
    if (ids == m_selectedIDs)
        return;
    m_selectedIDs = ids;
    viewport()->update();
}

void MasonryPhotoView::setThumbnailRequester(ThumbnailRequester* requester)
{
    if (m_requester)
        disconnect(m_requester, nullptr, this, nullptr);
    m_requester = requester;
    if (m_requester)
        connect(m_requester, &ThumbnailRequester::thumbnailChanged, this,
                &MasonryPhotoView::thumbnailChanged);
    scheduleWanted();
}

void MasonryPhotoView::setFileAccessGeneration(int generation)
{
    if (generation == m_generation)
        return;
    m_generation = generation;
    scheduleWanted();
}

const PhotoItem* MasonryPhotoView::photoAt(int row) const
{
    const auto* rows = dynamic_cast<const PhotoRowSource*>(model());
    return rows ? rows->photoAtRow(row) : nullptr;
}

std::optional<PhotoItem> MasonryPhotoView::photoCopyAt(int row) const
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

QString MasonryPhotoView::idOfRow(int row) const
{
    if (const PhotoItem* item = photoAt(row))
        return item->id;
    return model() ? model()->index(row, 0).data(PhotoIDRole).toString() : QString();
}

void MasonryPhotoView::relayout()
{
    const double width = viewport()->width();
    std::vector<MasonryLayout::PixelSize> sizes;
    const int rows = model() ? model()->rowCount() : 0;
    sizes.reserve(static_cast<size_t>(rows));
    const auto* rowSource = dynamic_cast<const PhotoRowSource*>(model());
    for (int row = 0; row < rows; ++row) {
        if (const PhotoItem* item = rowSource ? rowSource->photoAtRow(row) : nullptr) {
            sizes.push_back({item->pixelWidth, item->pixelHeight});
        } else {
            const QSize size = model()->index(row, 0).data(PixelSizeRole).toSize();
            sizes.push_back({size.width(), size.height()});
        }
    }
    m_layout.build(sizes, width, m_gridSize);
    m_laidOutWidth = width;
    m_hoveredRow.reset();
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
    QAbstractItemView::reset();
    relayout();
}

void MasonryPhotoView::doItemsLayout()
{
    // Every change of rows, width or size lays out at once; the base class's delayed layout
    // after a reset has nothing left to do.
    QAbstractItemView::doItemsLayout();
}

void MasonryPhotoView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    relayout();
}

void MasonryPhotoView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>&)
{
    // A change in place (a mark, a lock) repaints the tiles it concerns; the layout stays.
    if (topLeft.row() == bottomRight.row()) {
        viewport()->update(visualRect(topLeft).adjusted(-4, -4, 4, 4));
        return;
    }
    viewport()->update();
}

void MasonryPhotoView::updateGeometries()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setRange(0, std::max(0, static_cast<int>(std::ceil(m_layout.contentHeight())) - page));
    QAbstractItemView::updateGeometries();
}

int MasonryPhotoView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRectF MasonryPhotoView::itemRectInViewport(int row) const
{
    return m_layout.itemRect(row).translated(0, -verticalOffset());
}

QRect MasonryPhotoView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_layout.itemCount())
        return {};
    return itemRectInViewport(index.row()).toAlignedRect();
}

void MasonryPhotoView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.row() >= m_layout.itemCount())
        return;
    const QRectF rect = m_layout.itemRect(index.row());
    const int top = verticalOffset();
    const int height = viewport()->height();
    int value = top;
    if (hint == PositionAtTop || (hint == EnsureVisible && rect.top() < top))
        value = static_cast<int>(rect.top() - MasonryLayout::padding);
    else if (hint == PositionAtBottom || (hint == EnsureVisible && rect.bottom() > top + height))
        value = static_cast<int>(std::ceil(rect.bottom() + MasonryLayout::padding - height));
    else if (hint == PositionAtCenter)
        value = static_cast<int>(rect.center().y() - height / 2.0);
    verticalScrollBar()->setValue(value);
}

QModelIndex MasonryPhotoView::indexAt(const QPoint& point) const
{
    if (!model())
        return {};
    const auto row = m_layout.itemAt(QPointF(point) + QPointF(0, verticalOffset()));
    return row ? model()->index(*row, 0) : QModelIndex();
}

QString MasonryPhotoView::idAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? idOfRow(index.row()) : QString();
}

QModelIndex MasonryPhotoView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    return currentIndex();
}

std::vector<int> MasonryPhotoView::visibleRows() const
{
    std::vector<int> rows;
    const double top = verticalOffset();
    m_layout.itemsIn(top, top + viewport()->height(), rows);
    return rows;
}

void MasonryPhotoView::paintEvent(QPaintEvent* event)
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
        const QModelIndex index = model()->index(row, 0);
        // The delegate draws from the exact tile frame; the option carries the rounded one.
        option.rect = itemRectInViewport(row).toRect();
        option.state = base;
        if (m_selectedIDs.contains(idOfRow(row)))
            option.state |= QStyle::State_Selected;
        if (m_hoveredRow == row)
            option.state |= QStyle::State_MouseOver;
        itemDelegate()->paint(&painter, option, index);
    }
}

void MasonryPhotoView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    if (viewport()->width() != m_laidOutWidth)
        relayout();
    else
        updateGeometries();
    scheduleWanted();
}

void MasonryPhotoView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
    if (m_hoveredRow)
        setHoveredRow(std::nullopt);
    scheduleWanted();
}

void MasonryPhotoView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    scheduleWanted();
}

void MasonryPhotoView::hideEvent(QHideEvent* event)
{
    QAbstractItemView::hideEvent(event);
    // A hidden grid loads nothing.
    m_wantTimer.stop();
    m_requestedRows.clear();
    if (m_requester)
        m_requester->clear();
}

void MasonryPhotoView::scheduleWanted()
{
    if (!m_wantTimer.isActive())
        m_wantTimer.start();
}

void MasonryPhotoView::updateWanted()
{
    if (!m_requester)
        return;
    m_requestedRows.clear();
    // A grid not shown or not laid out yet (narrower than its padding) loads nothing.
    if (!isVisible() || m_requestPixels < 1 ||
        MasonryLayout::rawColumnWidth(viewport()->width(), m_gridSize) < 1) {
        m_requester->clear();
        return;
    }
    const double margin = viewport()->height() * loadMargin;
    const double top = verticalOffset();
    std::vector<int> rows;
    m_layout.itemsIn(top - margin, top + viewport()->height() + margin, rows);
    QList<ThumbnailRequester::Want> wants;
    wants.reserve(static_cast<qsizetype>(rows.size()));
    for (int row : rows) {
        const auto item = photoCopyAt(row);
        if (!item)
            continue;
        wants.append({ThumbnailSubject::of(*item), m_requestPixels});
        m_requestedRows.insert(item->id, row);
    }
    m_requester->setWanted(wants, m_generation);
}

void MasonryPhotoView::thumbnailChanged(const QString& id)
{
    const auto found = m_requestedRows.constFind(id);
    if (found == m_requestedRows.cend())
        return;
    viewport()->update(itemRectInViewport(*found).toAlignedRect());
}

void MasonryPhotoView::setHoveredRow(std::optional<int> row)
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

bool MasonryPhotoView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        setHoveredRow(std::nullopt);
    return QAbstractItemView::viewportEvent(event);
}

void MasonryPhotoView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredRow(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
}

void MasonryPhotoView::mousePressEvent(QMouseEvent* event)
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

void MasonryPhotoView::mouseReleaseEvent(QMouseEvent* event)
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
        Q_EMIT photoClicked(id, event->modifiers());
}

void MasonryPhotoView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_press = Press{};
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (!index.isValid() ||
        PhotoTilePainter::previewButtonRect(itemRectInViewport(index.row())).contains(point))
        return;
    Q_EMIT photoDoubleClicked(idOfRow(index.row()));
}

void MasonryPhotoView::contextMenuEvent(QContextMenuEvent* event)
{
    // Delivered for the viewport, in its coordinates.
    const QString id = idAt(event->pos());
    if (id.isEmpty())
        return;
    Q_EMIT photoContextMenuRequested(id, event->globalPos());
}

} // namespace orvanta
