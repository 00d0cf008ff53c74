/*
 * Serves the leading rows of a shared photo list to a Qt view and turns photo ids back into rows.
 * setPhotos() swaps the list and resets the view, while setCount() only moves the end of the shown
 * rows. AppState's flag and selection signals both land in photosNamed(), which finds the rows
 * through an id index built by indexIDs() when it is first needed.
 */
#include "ui/cleanup/photo_prefix_model.h"

#include "state/app_state.h"

#include <QSize>

#include <algorithm>

namespace orvanta {

namespace {
// Past this many photos named at once, repainting every row is cheaper than finding them.
constexpr qsizetype kManyNamed = 256;
} // namespace

PhotoPrefixModel::PhotoPrefixModel(AppState& appState, QObject* parent)
    : QAbstractListModel(parent)
{
    connect(&appState, &AppState::photoFlagsChanged, this, &PhotoPrefixModel::photosNamed);
    connect(&appState, &AppState::photoSelectionChanged, this, &PhotoPrefixModel::photosNamed);
}

void PhotoPrefixModel::setPhotos(std::shared_ptr<const QList<PhotoItem>> photos, qsizetype count)
{
    // The old id index holds rows of the old list, so it is dropped inside the reset.
    beginResetModel();
    m_photos = std::move(photos);
    m_count = m_photos ? std::clamp<qsizetype>(count, 0, m_photos->size()) : 0;
    m_rowOfID.clear();
    endResetModel();
}

void PhotoPrefixModel::setCount(qsizetype count)
{
    // A count past the end is cut to the list: 500 over 300 photos shows 300.
    count = m_photos ? std::clamp<qsizetype>(count, 0, m_photos->size()) : 0;
    if (count == m_count)
        return;
    // Only the rows past the shorter prefix change: the view lays out and repaints those alone,
    // which keeps a threshold step cheap however long the list.
    if (count > m_count) {
        // Going from 10 to 14 inserts rows 10 to 13; the way back removes the same four.
        beginInsertRows({}, int(m_count), int(count) - 1);
        m_count = count;
        endInsertRows();
    } else {
        beginRemoveRows({}, int(count), int(m_count) - 1);
        m_count = count;
        endRemoveRows();
    }
}

int PhotoPrefixModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_count);
}

const PhotoItem* PhotoPrefixModel::photoAtRow(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    return &m_photos->at(row);
}

QVariant PhotoPrefixModel::data(const QModelIndex& index, int role) const
{
    const PhotoItem* item = index.isValid() ? photoAtRow(index.row()) : nullptr;
    if (!item)
        return {};
    return photoRoleData(*item, role);
}

void PhotoPrefixModel::indexIDs() const
{
    // An empty index means not built yet. If an id occurs twice, its last row wins.
    if (!m_rowOfID.isEmpty() || !m_photos)
        return;
    m_rowOfID.reserve(m_photos->size());
    for (qsizetype row = 0; row < m_photos->size(); ++row)
        m_rowOfID.insert(m_photos->at(row).id, int(row));
}

bool PhotoPrefixModel::listHolds(const QString& id) const
{
    indexIDs();
    return m_rowOfID.contains(id);
}

void PhotoPrefixModel::photosNamed(const QList<QString>& ids)
{
    if (m_count == 0 || ids.isEmpty())
        return;
    if (ids.size() > kManyNamed) {
        Q_EMIT dataChanged(index(0), index(int(m_count) - 1));
        return;
    }
    indexIDs();
    for (const QString& id : ids) {
        const auto it = m_rowOfID.constFind(id);
        // The index covers the whole list, so a photo past the shown rows is found but must be
        // skipped.
        if (it != m_rowOfID.cend() && *it < m_count)
            Q_EMIT dataChanged(index(*it), index(*it));
    }
}

} // namespace orvanta
