/*
 * Shows photos as table rows, keeps the selection as a set of photo ids and treats the thumbnail
 * as a button of its own. The owner's ids go through applySelection to the selection model, and
 * the user's changes come back through selectionChanged, with m_applyingSelection separating the
 * two directions. Scrolling, resizing and row changes call scheduleWanted, and the feed gets the
 * rows to load from wantedRows. Presses on the thumbnail are kept from QTableView, so they open
 * the preview without selecting the row.
 */
#include "ui/browse/photo_table_view.h"

#include "model/photo_item.h"
#include "ui/browse/photo_list_model.h"
#include "ui/browse/photo_list_row_delegate.h"
#include "ui/browse/photo_row_source.h"
#include "ui/browse/photo_tile_geometry.h"
#include "ui/browse/thumbnail_requester.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanta {

PhotoTableView::PhotoTableView(AppState& appState, QWidget* parent)
    : QTableView(parent)
    , m_appState(appState)
    , m_nameDelegate(new PhotoListRowDelegate(appState, nullptr, this))
    , m_captionDelegate(new CaptionCellDelegate(this))
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setAlternatingRowColors(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(ScrollPerPixel);
    viewport()->setMouseTracking(true);

    QHeaderView* rows = verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The default and the minimum are the same and the mode is fixed, so rows are rowHeight tall.
    // wantedRows relies on that when it turns pixels into rows.
    rows->setDefaultSectionSize(rowHeight);
    rows->setMinimumSectionSize(rowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Has to exist before the scroll bar is connected, because scheduleWanted uses it unchecked.
    // Feed and name delegate both start without a requester, until setThumbnailRequester gives
    // them one.
    m_feed = new VisibleThumbnailFeed(*this, nullptr, [this] { return wantedRows(); },
                                      {.column = PhotoListModel::nameColumn});
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PhotoTableView::scheduleWanted);
}

void PhotoTableView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(model);
    setItemDelegate(m_captionDelegate);
    setItemDelegateForColumn(PhotoListModel::nameColumn, m_nameDelegate);
    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(60);
    // The widths apply just to a model with the expected columns. The three fixed ones take 100 +
    // 80 + 100 = 280, and the name column stretches over the rest: 520 in a view 800 wide.
    if (model && model->columnCount() == PhotoListModel::columnCount_) {
        columns->setSectionResizeMode(PhotoListModel::nameColumn, QHeaderView::Stretch);
        for (auto [column, width] : {std::pair{PhotoListModel::dimensionsColumn, 100},
                                     std::pair{PhotoListModel::sizeColumn, 80},
                                     std::pair{PhotoListModel::dateColumn, 100}}) {
            columns->setSectionResizeMode(column, QHeaderView::Fixed);
            columns->resizeSection(column, width);
        }
    }
    if (model) {
        // After the rows change, the selection is the owner's again and other rows are in view.
        const auto rowsChanged = [this] {
            applySelection();
            scheduleWanted();
        };
        connect(model, &QAbstractItemModel::modelReset, this, rowsChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    }
    // QTableView::setModel brings a new, empty selection model, so the remembered ids have to be
    // selected again.
    applySelection();
    scheduleWanted();
}

void PhotoTableView::setThumbnailRequester(ThumbnailRequester* requester)
{
    // Both get the same requester: the feed is told which thumbnails are wanted, and the delegate
    // takes its images from there when painting.
    m_nameDelegate->setRequester(requester);
    m_feed->setRequester(requester);
}

void PhotoTableView::setFileAccessGeneration(int generation)
{
    m_feed->setGeneration(generation);
}

// Takes the id straight from the photo where the model allows it, otherwise through PhotoIDRole.
// The result is empty without a model or when the row has no id, and callers treat an empty id as
// no photo.
QString PhotoTableView::idOfRow(int row) const
{
    if (const auto* rows = dynamic_cast<const PhotoRowSource*>(model()))
        if (const PhotoItem* item = rows->photoAtRow(row))
            return item->id;
    return model() ? model()->index(row, 0).data(PhotoIDRole).toString() : QString();
}

void PhotoTableView::setSelectedIDs(const QSet<QString>& ids)
{
    // Stops the echo when the owner hands back the set it was just told about, and saves a walk
    // over the rows.
    if (ids == m_selectedIDs)
        return;
    m_selectedIDs = ids;
    applySelection();
}

// Rebuilds the visible selection from m_selectedIDs by checking each row of the model, so its cost
// grows with the list. Ids without a row stay in the set and are selected again when their row
// returns.
void PhotoTableView::applySelection()
{
    if (!model() || !selectionModel())
        return;
    std::vector<int> rows;
    if (!m_selectedIDs.isEmpty()) {
        const int count = model()->rowCount();
        for (int row = 0; row < count; ++row)
            if (m_selectedIDs.contains(idOfRow(row)))
                rows.push_back(row);
    }
    // Neighbouring rows become one range.
    QItemSelection selection;
    const int lastColumn = model()->columnCount() - 1;
    // Runs from i to the last consecutive row j. Rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7
    // to 7, which keeps a large selection down to few ranges.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model()->index(rows[i], 0), model()->index(rows[j], lastColumn));
        i = j + 1;
    }
    // select() calls selectionChanged before it returns, and the flag keeps that from being
    // reported as the user's edit.
    m_applyingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
}

void PhotoTableView::selectionChanged(const QItemSelection& selected,
                                      const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_applyingSelection)
        return;
    // Whole rows count: a row that left in one column but is still selected has not left.
    QSet<QString> added;
    QSet<QString> removed;
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            added.insert(idOfRow(row));
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!selectionModel()->isRowSelected(row, QModelIndex()))
                removed.insert(idOfRow(row));
    // Rows without an id cannot be reported. What remains is cut down to real changes: with A
    // selected, adding B reports B alone, even if A's row is among the ranges.
    added.remove(QString());
    removed.remove(QString());
    added.subtract(m_selectedIDs);
    removed.intersect(m_selectedIDs);
    if (added.isEmpty() && removed.isEmpty())
        return;
    // Updated before the signal, so an owner that answers with setSelectedIDs and the same ids
    // returns at once. Selected photos that have no row here are not touched.
    m_selectedIDs.unite(added);
    m_selectedIDs.subtract(removed);
    Q_EMIT selectionEdited(added, removed);
}

// The point is in viewport coordinates, like visualRect. The test uses the rectangle the delegate
// paints, so picture and press area agree.
bool PhotoTableView::onThumbnail(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() && index.column() == PhotoListModel::nameColumn &&
           PhotoListRowDelegate::thumbnailRect(visualRect(index)).contains(point);
}

void PhotoTableView::mousePressEvent(QMouseEvent* event)
{
    // The thumbnail is a button of its own: pressing it does not select the row.
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && onThumbnail(point)) {
        // Remembers the photo and not the row, as rows may shift before the button is released.
        m_pressedThumbnail = idOfRow(indexAt(point).row());
        return;
    }
    m_pressedThumbnail.clear();
    QTableView::mousePressEvent(event);
}

void PhotoTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressedThumbnail.isEmpty()) {
        const QPoint point = event->position().toPoint();
        // Emptied before the signal is sent, so the press is over whatever the receiver does. The
        // preview opens only if the left button is released on the thumbnail of the same photo;
        // otherwise the press is dropped.
        const QString pressed = std::exchange(m_pressedThumbnail, QString());
        if (event->button() == Qt::LeftButton && onThumbnail(point) &&
            idOfRow(indexAt(point).row()) == pressed)
            Q_EMIT previewRequested(pressed);
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void PhotoTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a double click as this event. Since m_pressedThumbnail was
    // emptied by the first release, the second one does not ask for the preview again.
    if (onThumbnail(event->position().toPoint()))
        return;
    QTableView::mouseDoubleClickEvent(event);
}

bool PhotoTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (onThumbnail(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Open large preview"), viewport());
            // Returning true ends the event here, so the model's own tooltip is not shown over the
            // thumbnail.
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void PhotoTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const QString id = idOfRow(index.row());
    if (!id.isEmpty())
        Q_EMIT photoContextMenuRequested(id, event->globalPos());
}

void PhotoTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    scheduleWanted();
}

void PhotoTableView::scheduleWanted()
{
    m_feed->schedule();
}

// Gives the rows in view plus a margin on both sides, cut to the rows that exist. An empty model
// or a view without height wants nothing.
QList<VisibleThumbnailFeed::Wanted> PhotoTableView::wantedRows() const
{
    const int count = model() ? model()->rowCount() : 0;
    if (count == 0 || viewport()->height() < 1)
        return {};
    const int height = viewport()->height();
    // rowAt gives -1 where there is no row. At the bottom that means the list ends above the edge
    // of the view, so the last row is used.
    int top = rowAt(0);
    int bottom = rowAt(height - 1);
    if (top < 0)
        top = 0;
    if (bottom < 0)
        bottom = count - 1;
    // Rounded up to whole rows: a view 440 high gives 440 * 0.25 / 44 = 2.5, so 3. With rows 10 to
    // 19 in view, rows 7 to 22 are wanted if the list is long enough.
    const int marginRows = static_cast<int>(std::ceil(height * loadMargin / rowHeight));
    const int first = std::max(0, top - marginRows);
    const int last = std::min(count - 1, bottom + marginRows);
    QList<VisibleThumbnailFeed::Wanted> wants;
    const auto* rows = dynamic_cast<const PhotoRowSource*>(model());
    for (int row = first; row <= last; ++row) {
        std::optional<PhotoItem> item;
        if (const PhotoItem* found = rows ? rows->photoAtRow(row) : nullptr)
            item = *found;
        else if (const QVariant value = model()->index(row, 0).data(PhotoItemRole);
                 value.canConvert<PhotoItem>())
            item = value.value<PhotoItem>();
        // A row that yields no photo is left out, so the result can have gaps; each entry carries
        // its row number for that reason.
        if (item)
            wants.append({{ThumbnailSubject::of(*item), PhotoTileGeometry::listRowPixels}, row});
    }
    return wants;
}

} // namespace orvanta
