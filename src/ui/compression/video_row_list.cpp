/*
 * Shows the videos as one scrolling list that keeps no row data of its own: model, delegate and
 * mouse handling read the same VideoRowSource by row number. Hit tests rebuild a row's geometry
 * from its current values and turn the part under the pointer into a signal, a cursor shape or a
 * tooltip. Whoever changes the source has to call the matching notification of the model
 * afterwards, since the view learns of changes that way. Resets, resizes and scrolling lead to
 * visibleRowsChanged, after which visibleRange gives the rows to load.
 */
#include "ui/compression/video_row_list.h"

#include "model/photo_item.h"
#include "ui/compression/video_row_delegate.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace orvanta {

VideoRowModel::VideoRowModel(const VideoRowSource& source, QObject* parent)
    : QAbstractListModel(parent)
    , m_source(source)
{
}

int VideoRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.videoCount();
}

QVariant VideoRowModel::data(const QModelIndex& index, int role) const
{
    // The source may shrink before reset is called, so an index from the longer list can lie past
    // its end; it gets an empty value instead of a read out of range.
    if (!index.isValid() || index.row() >= m_source.videoCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_source.videoAt(index.row()).fileName;
    return {};
}

// Nothing happens between the two calls because the rows live in the source, which must already
// hold the new videos. The pair makes the view drop its layout, and modelReset then schedules
// visibleRowsChanged.
void VideoRowModel::reset()
{
    beginResetModel();
    endResetModel();
}

void VideoRowModel::rowChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

void VideoRowModel::allRowsChanged()
{
    // With no rows the last index would be index(-1), which is invalid and must not go into
    // dataChanged.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

VideoRowList::VideoRowList(const VideoRowSource& source, const QColor& accent, QWidget* parent)
    : QListView(parent)
    , m_source(source)
    , m_model(new VideoRowModel(source, this))
    , m_delegate(new VideoRowDelegate(source, accent, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Lets the view take one row's size for the whole list, so this holds only while the delegate
    // gives equal heights.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on plain hovering.
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_model, &QAbstractItemModel::modelReset, this,
            &VideoRowList::scheduleVisibleRowsChanged);
}

std::pair<int, int> VideoRowList::visibleRange() const
{
    const int count = m_model->rowCount();
    // A loop from first to last runs zero times over this range.
    if (count == 0)
        return {0, -1};
    // Probes the top and bottom edges, one pixel in from the left. Unscrolled, with 66-pixel rows
    // and a height of 400, y = 399 hits row 6 and the range is {0, 6}. Ten rows in a height of 800
    // end at 660, so y = 799 hits nothing and the last row, 9, is taken.
    const QModelIndex first = indexAt(QPoint(1, 0));
    QModelIndex last = indexAt(QPoint(1, viewport()->height() - 1));
    const int from = first.isValid() ? first.row() : 0;
    const int to = last.isValid() ? last.row() : count - 1;
    return {from, std::min(to, count - 1)};
}

QRect VideoRowList::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

void VideoRowList::clickAt(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return;
    const int row = index.row();
    const VideoRowValues values = m_source.rowValues(row);
    const VideoRowGeometry g = VideoRowGeometry::of(visualRect(index), values);
    switch (g.partAt(point, values)) {
    case VideoRowGeometry::Part::checkbox:
        if (values.checkboxEnabled)
            Q_EMIT checkboxClicked(row);
        break;
    case VideoRowGeometry::Part::thumbnail:
        Q_EMIT thumbnailClicked(row);
        break;
    case VideoRowGeometry::Part::action:
        Q_EMIT actionClicked(row, viewport()->mapToGlobal(g.actionControl.bottomLeft()));
        break;
    case VideoRowGeometry::Part::none:
        break;
    }
}

void VideoRowList::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void VideoRowList::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    bool hand = false;
    if (index.isValid()) {
        const VideoRowValues values = m_source.rowValues(index.row());
        const auto part = VideoRowGeometry::of(visualRect(index), values)
                              .partAt(event->position().toPoint(), values);
        hand = (part == VideoRowGeometry::Part::checkbox && values.checkboxEnabled) ||
               part == VideoRowGeometry::Part::thumbnail ||
               (part == VideoRowGeometry::Part::action &&
                (values.action != VideoRowAction::compress || values.compressEnabled) &&
                values.action != VideoRowAction::failed);
    }
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->accept();
}

void VideoRowList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clickAt(event->position().toPoint());
    event->accept();
}

bool VideoRowList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString text;
        if (index.isValid()) {
            const VideoRowValues values = m_source.rowValues(index.row());
            const VideoRowGeometry g = VideoRowGeometry::of(visualRect(index), values);
            switch (g.partAt(help->pos(), values)) {
            case VideoRowGeometry::Part::checkbox:
                text = values.checkboxToolTip;
                break;
            case VideoRowGeometry::Part::action:
                text = values.actionToolTip.toHtmlEscaped();
                break;
            default:
                if (g.text.contains(help->pos()))
                    text = m_source.videoAt(index.row()).fileName.toHtmlEscaped();
                break;
            }
        }
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

void VideoRowList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    scheduleVisibleRowsChanged();
}

void VideoRowList::scheduleVisibleRowsChanged()
{
    if (m_visibleRowsPending)
        return;
    m_visibleRowsPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so that a slot which resets the model can queue the next
            // one.
            m_visibleRowsPending = false;
            Q_EMIT visibleRowsChanged();
        },
        Qt::QueuedConnection);
}

void VideoRowList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Sent at once, without the queue: the base call has already moved the rows.
    Q_EMIT visibleRowsChanged();
}

} // namespace orvanta
