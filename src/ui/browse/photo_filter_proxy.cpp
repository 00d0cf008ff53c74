/*
 * Keeps the source rows whose name contains a filter text in m_rows, in ascending order, and maps
 * indexes between those rows and the source. Names are case-folded once into one shared buffer,
 * and each filter run searches that buffer. Changes of the source arrive through the connections
 * made in setSourceModel: appended rows become inserts, data changes are forwarded, and other row
 * changes filter again inside a model reset. The map from source row to filtered row is built only
 * when asked for, so code that changes m_rows has to mark it invalid.
 */
#include "ui/browse/photo_filter_proxy.h"

#include "model/photo_item.h"

namespace orvanta {

PhotoFilterProxy::PhotoFilterProxy(QObject* parent)
    : QAbstractProxyModel(parent)
{
    // Names are folded a slice at a time while the GUI thread is idle, so that neither a change
    // of the photos nor the first keystroke waits for all of them.
    m_foldTimer.setSingleShot(true);
    m_foldTimer.setInterval(0);
    // Each firing folds one slice and arms the timer again while rows remain. With 25,000 rows the
    // count goes 10,000, 20,000, 25,000, and then scheduleFolding finds nothing left to do.
    connect(&m_foldTimer, &QTimer::timeout, this, [this] {
        foldNames(foldedCount() + foldSlice);
        scheduleFolding();
    });
}

void PhotoFilterProxy::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    // Null when the source is no PhotoRowSource: names then come from the display text of column
    // 0, and photoAtRow returns null.
    m_rowSource = dynamic_cast<const PhotoRowSource*>(source);
    m_foldedNames.clear();
    m_foldedStarts.clear();
    if (source) {
        // The reset here opens before the source changes and closes after it, so views drop their
        // indexes while the old rows still stand. The names must be forgotten before refilter,
        // which would otherwise match new rows against old text.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                &PhotoFilterProxy::beginResetModel);
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            forgetFoldedNames();
            refilter();
            endResetModel();
        });
        connect(source, &QAbstractItemModel::rowsInserted, this,
                &PhotoFilterProxy::sourceRowsInserted);
        // Removals and moves are rare: filtering again is simplest.
        connect(source, &QAbstractItemModel::rowsRemoved, this, &PhotoFilterProxy::sourceReset);
        connect(source, &QAbstractItemModel::rowsMoved, this, &PhotoFilterProxy::sourceReset);
        connect(source, &QAbstractItemModel::layoutChanged, this, &PhotoFilterProxy::sourceReset);
        connect(source, &QAbstractItemModel::dataChanged, this,
                &PhotoFilterProxy::sourceDataChanged);
        connect(source, &QAbstractItemModel::headerDataChanged, this,
                &QAbstractItemModel::headerDataChanged);
    }
    refilter();
    endResetModel();
    scheduleFolding();
}

int PhotoFilterProxy::foldedCount() const
{
    // The starts hold one closing entry beyond the folded rows: three folded names leave four
    // starts.
    return m_foldedStarts.empty() ? 0 : static_cast<int>(m_foldedStarts.size()) - 1;
}

void PhotoFilterProxy::forgetFoldedNames()
{
    m_foldedNames.clear();
    m_foldedStarts.clear();
    scheduleFolding();
}

void PhotoFilterProxy::scheduleFolding()
{
    if (sourceModel() && foldedCount() < sourceModel()->rowCount() && !m_foldTimer.isActive())
        m_foldTimer.start();
}

// Continues from foldedCount(), so rows already folded are never folded again and a smaller upTo
// does nothing. Rows must be folded in order, because a name's place is known only from where the
// one before it ended.
void PhotoFilterProxy::foldNames(int upTo)
{
    QAbstractItemModel* source = sourceModel();
    upTo = std::min(upTo, source ? source->rowCount() : 0);
    if (m_foldedStarts.empty())
        m_foldedStarts.push_back(0);
    m_foldedStarts.reserve(static_cast<size_t>(upTo) + 1);
    QString fallback;
    for (int row = foldedCount(); row < upTo; ++row) {
        const PhotoItem* item = m_rowSource ? m_rowSource->photoAtRow(row) : nullptr;
        if (!item)
            fallback = source->index(row, 0).data().toString();
        const QString& name = item ? item->fileName : fallback;
        // Folded unit by unit, as a case-insensitive search compares, with no copy per name.
        const size_t at = m_foldedNames.size();
        // Folding writes exactly one unit for each unit read, so the name's own length is the room
        // it needs.
        m_foldedNames.resize(at + static_cast<size_t>(name.size()));
        char16_t* out = m_foldedNames.data() + at;
        const char16_t* in = reinterpret_cast<const char16_t*>(name.utf16());
        for (const char16_t* end = in + name.size(); in != end; ++in) {
            const char16_t unit = *in;
            if (unit < 0x80)
                *out++ = unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
            else
                *out++ = QChar::toCaseFolded(unit);
        }
        // The end of this name is also the start of the next. "Ab" followed by "C" gives the
        // buffer "abc" and the starts 0, 2, 3.
        m_foldedStarts.push_back(static_cast<int>(m_foldedNames.size()));
    }
}

// The view points into m_foldedNames and is good only until more names are folded or forgotten. A
// row not folded yet gives an empty view, which no filter text matches, so folding has to come
// before accepts().
QStringView PhotoFilterProxy::foldedName(int row) const
{
    const auto index = static_cast<size_t>(row);
    if (index + 1 >= m_foldedStarts.size())
        return {};
    const int start = m_foldedStarts[index];
    return QStringView(m_foldedNames.data() + start, m_foldedStarts[index + 1] - start);
}

bool PhotoFilterProxy::accepts(int row) const
{
    // Folding both sides compares as a case-insensitive search does, without folding each name
    // again for every keystroke.
    return m_foldedText.isEmpty() || foldedName(row).contains(m_foldedText);
}

void PhotoFilterProxy::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    beginResetModel();
    m_filterText = text;
    m_foldedText.clear();
    // The text must be folded by the same rule as the names in foldNames, unit by unit, or equal
    // letters would not meet.
    for (const QChar c : text)
        m_foldedText.append(QChar(c.unicode() < 0x80 ? QChar(c).toLower().unicode()
                                                     : QChar::toCaseFolded(c.unicode())));
    refilter();
    endResetModel();
}

// Sends no signals itself, so callers wrap it in a model reset. Only a non-empty text needs the
// names at once, which folds whatever the timer has not reached; with an empty text every row is
// accepted unread.
void PhotoFilterProxy::refilter()
{
    m_rows.clear();
    m_inverseValid = false;
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    const int count = source->rowCount();
    if (!m_foldedText.isEmpty())
        foldNames(count);
    m_rows.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        if (accepts(row))
            m_rows.push_back(row);
}

void PhotoFilterProxy::sourceReset()
{
    beginResetModel();
    forgetFoldedNames();
    refilter();
    endResetModel();
}

void PhotoFilterProxy::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    // Rows added at the end (an import) only add rows at the end here.
    if (!m_rows.empty() && m_rows.back() >= first) {
        // m_rows is ascending, so its last entry is the highest source row shown. If that is at or
        // past the insertion point, the stored row numbers have shifted and can't be kept.
        sourceReset();
        return;
    }
    if (m_foldedText.isEmpty())
        scheduleFolding();
    else
        foldNames(last + 1);
    std::vector<int> accepted;
    for (int row = first; row <= last; ++row)
        if (accepts(row))
            accepted.push_back(row);
    if (accepted.empty()) {
        // No row is added here, yet the source has grown and the inverse map is sized by the
        // source's row count.
        m_inverseValid = false;
        return;
    }
    const int start = static_cast<int>(m_rows.size());
    // The range is in filtered rows: with 5 rows shown and 2 of the new ones accepted, it is 5 to
    // 6.
    beginInsertRows({}, start, start + static_cast<int>(accepted.size()) - 1);
    m_rows.insert(m_rows.end(), accepted.begin(), accepted.end());
    m_inverseValid = false;
    endInsertRows();
}

void PhotoFilterProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles)
{
    // A single row is translated, and nothing is sent if the filter hides it. Neither the folded
    // names nor m_rows are updated in this method, so it relies on the change leaving file names
    // alone.
    if (topLeft.row() == bottomRight.row()) {
        const QModelIndex left = mapFromSource(topLeft);
        if (left.isValid())
            Q_EMIT dataChanged(left, index(left.row(), bottomRight.column()), roles);
        return;
    }
    // A change of many rows: every row of the range that is shown here.
    if (m_rows.empty())
        return;
    // The notice spans all filtered rows, wider than the source range, which spares mapping both
    // ends when either may be hidden.
    Q_EMIT dataChanged(index(0, topLeft.column()),
                       index(static_cast<int>(m_rows.size()) - 1, bottomRight.column()), roles);
}

// Inverts m_rows: shown rows 1 and 4 of a source of 6 give -1, 0, -1, -1, 1, -1. Entries beyond
// the source's present count are skipped, as the source can already be shorter than when m_rows
// was filled.
void PhotoFilterProxy::ensureInverse() const
{
    if (m_inverseValid)
        return;
    const int count = sourceModel() ? sourceModel()->rowCount() : 0;
    m_proxyRowOf.assign(static_cast<size_t>(count), -1);
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] < count)
            m_proxyRowOf[static_cast<size_t>(m_rows[i])] = static_cast<int>(i);
    m_inverseValid = true;
}

QModelIndex PhotoFilterProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex PhotoFilterProxy::parent(const QModelIndex&) const
{
    return {};
}

int PhotoFilterProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PhotoFilterProxy::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex PhotoFilterProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.row() >= rowCount())
        return {};
    return sourceModel()->index(m_rows[static_cast<size_t>(proxyIndex.row())], proxyIndex.column());
}

QModelIndex PhotoFilterProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    ensureInverse();
    const auto row = static_cast<size_t>(sourceIndex.row());
    if (row >= m_proxyRowOf.size() || m_proxyRowOf[row] < 0)
        return {};
    return createIndex(m_proxyRowOf[row], sourceIndex.column());
}

// Takes a filtered row, not a source row; the pointer is the source's own and lasts no longer than
// the source keeps it.
const PhotoItem* PhotoFilterProxy::photoAtRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const int source = m_rows[static_cast<size_t>(row)];
    return m_rowSource ? m_rowSource->photoAtRow(source) : nullptr;
}

} // namespace orvanta
