/*
 * Flattens a list of photo sections into one run of rows and turns app-state signals into row
 * updates. Setting the sections also builds a table of section starts, which the row count and the
 * row search read. The lookup from id to rows is built by the first small named change after a
 * reset and serves until the next reset.
 */
#include "ui/browse/sectioned_photo_model.h"

#include "state/app_state.h"

#include <QSize>

#include <algorithm>

namespace orvanta {

namespace {
// Past this many photos named at once, repainting every row is cheaper than finding them.
constexpr qsizetype kManyNamed = 256;
} // namespace

SectionedPhotoModel::SectionedPhotoModel(AppState& appState, QObject* parent)
    : QAbstractListModel(parent)
    , m_firstRows{0}
{
    connect(&appState, &AppState::photoFlagsChanged, this, &SectionedPhotoModel::photosNamed);
    connect(&appState, &AppState::photoSelectionChanged, this, &SectionedPhotoModel::photosNamed);
    // The list changed in another way (photos added, trashed): the rows stay, their marks and
    // locks are read again.
    connect(&appState, &AppState::photosChanged, this, [this, &appState] {
        // With no rows, index(rowCount() - 1) would be an invalid index, hence the count test.
        if (!appState.isFlagsOnlyChange() && rowCount() > 0)
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    });
}

void SectionedPhotoModel::setSections(QList<QList<PhotoItem>> sections)
{
    beginResetModel();
    m_sections = std::move(sections);
    // Sections of 3, 0 and 2 photos give {0, 3, 3, 5}. The leading 0 keeps back() valid with no
    // sections at all.
    m_firstRows.assign(1, 0);
    for (const QList<PhotoItem>& s : std::as_const(m_sections))
        m_firstRows.push_back(m_firstRows.back() + int(s.size()));
    m_rowsOfID.clear();
    m_rowsOfIDValid = false;
    endResetModel();
}

int SectionedPhotoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_firstRows.back();
}

const PhotoItem* SectionedPhotoModel::photoAtRow(int row) const
{
    if (row < 0 || row >= m_firstRows.back())
        return nullptr;
    // Finds the first start past the row; the entry before it is the row's section. With {0, 3, 3,
    // 5}, row 3 stops at 5, giving section 2, offset 0, so the empty section 1 is passed over.
    const auto after = std::upper_bound(m_firstRows.begin(), m_firstRows.end(), row);
    const auto section = std::size_t(after - m_firstRows.begin()) - 1;
    return &m_sections.at(qsizetype(section)).at(row - m_firstRows[section]);
}

QVariant SectionedPhotoModel::data(const QModelIndex& index, int role) const
{
    const PhotoItem* item = index.isValid() ? photoAtRow(index.row()) : nullptr;
    if (!item)
        return {};
    return photoRoleData(*item, role);
}

void SectionedPhotoModel::photosNamed(const QList<QString>& ids)
{
    const int rows = rowCount();
    if (rows == 0 || ids.isEmpty())
        return;
    if (ids.size() > kManyNamed) {
        Q_EMIT dataChanged(index(0), index(rows - 1));
        return;
    }
    if (!m_rowsOfIDValid) {
        m_rowsOfID.reserve(rows);
        for (int row = 0; row < rows; ++row)
            m_rowsOfID.insert(photoAtRow(row)->id, row);
        m_rowsOfIDValid = true;
    }
    // Equal keys are adjacent in a QMultiHash, so the walk ends at the first other key. An id
    // without rows emits nothing.
    for (const QString& id : ids)
        for (auto it = m_rowsOfID.constFind(id); it != m_rowsOfID.cend() && it.key() == id; ++it)
            Q_EMIT dataChanged(index(*it), index(*it));
}

} // namespace orvanta
