#include "ui/browse/photo_filter_proxy.h"

#include "model/photo_item.h"

namespace orvanta {

PhotoFilterProxy::PhotoFilterProxy(QObject* parent)
    : QAbstractProxyModel(parent)
{
}

void PhotoFilterProxy::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    m_rowSource = dynamic_cast<const PhotoRowSource*>(source);
    if (source) {
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this,
                &PhotoFilterProxy::beginResetModel);
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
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
}

bool PhotoFilterProxy::matches(const QString& fileName, const QString& filterText)
{
    return filterText.isEmpty() || fileName.contains(filterText, Qt::CaseInsensitive);
}

bool PhotoFilterProxy::accepts(int row) const
{
    if (m_filterText.isEmpty())
        return true;
    const PhotoItem* item = m_rowSource ? m_rowSource->photoAtRow(row) : nullptr;
    if (item)
        return matches(item->fileName, m_filterText);
    const QString name = sourceModel()->index(row, 0).data(Qt::DisplayRole).toString();
    return matches(name, m_filterText);
}

void PhotoFilterProxy::setFilterText(const QString& text)
{
    if (text == m_filterText)
        return;
    beginResetModel();
    m_filterText = text;
    refilter();
    endResetModel();
}

void PhotoFilterProxy::refilter()
{
    m_rows.clear();
    m_inverseValid = false;
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    const int count = source->rowCount();
    m_rows.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        if (accepts(row))
            m_rows.push_back(row);
}

void PhotoFilterProxy::sourceReset()
{
    beginResetModel();
    refilter();
    endResetModel();
}

void PhotoFilterProxy::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    // Rows added at the end (an import) only add rows at the end here.
    if (!m_rows.empty() && m_rows.back() >= first) {
        sourceReset();
        return;
    }
    std::vector<int> accepted;
    for (int row = first; row <= last; ++row)
        if (accepts(row))
            accepted.push_back(row);
    if (accepted.empty()) {
        m_inverseValid = false;
        return;
    }
    const int start = static_cast<int>(m_rows.size());
    beginInsertRows({}, start, start + static_cast<int>(accepted.size()) - 1);
    m_rows.insert(m_rows.end(), accepted.begin(), accepted.end());
    m_inverseValid = false;
    endInsertRows();
}

void PhotoFilterProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles)
{
    if (topLeft.row() == bottomRight.row()) {
        const QModelIndex left = mapFromSource(topLeft);
        if (left.isValid())
            Q_EMIT dataChanged(left, index(left.row(), bottomRight.column()), roles);
        return;
    }
    // A change of many rows: every row of the range that is shown here.
    if (m_rows.empty())
        return;
    Q_EMIT dataChanged(index(0, topLeft.column()),
                       index(static_cast<int>(m_rows.size()) - 1, bottomRight.column()), roles);
}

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

const PhotoItem* PhotoFilterProxy::photoAtRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const int source = m_rows[static_cast<size_t>(row)];
    return m_rowSource ? m_rowSource->photoAtRow(source) : nullptr;
}

} // namespace orvanta
