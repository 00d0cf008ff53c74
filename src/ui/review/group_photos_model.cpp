/*
 * Serves a stored copy of one group to the strip, row by row, and compares each new copy with the
 * old one to choose between a light update and a full reset.
 */
#include "ui/review/group_photos_model.h"

#include "state/app_state.h"

#include <QSize>

namespace orvanta {

GroupPhotosModel::GroupPhotosModel(const AppState& appState, QObject* parent)
    : QAbstractListModel(parent)
    , m_appState(appState)
{
}

void GroupPhotosModel::setGroup(const PhotoGroup& group)
{
    bool sameRows = group.id == m_group.id && group.photos.size() == m_group.photos.size();
    // Order counts too: the same photos in another order cause a reset, while changed marks alone
    // keep the rows and the view's state.
    for (qsizetype i = 0; sameRows && i < group.photos.size(); ++i)
        sameRows = group.photos.at(i).id == m_group.photos.at(i).id;
    if (sameRows) {
        m_group = group;
        // An empty group has no valid first or last index to report.
        if (!m_group.photos.isEmpty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_group = group;
    endResetModel();
}

int GroupPhotosModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_group.photos.size());
}

const PhotoItem* GroupPhotosModel::photoAtRow(int row) const
{
    if (row < 0 || row >= m_group.photos.size())
        return nullptr;
    return &m_group.photos.at(row);
}

QVariant GroupPhotosModel::data(const QModelIndex& index, int role) const
{
    const PhotoItem* item = photoAtRow(index.row());
    if (!item)
        return {};
    switch (role) {
    case PhotoIDRole:
        return item->id;
    case PhotoItemRole:
        return QVariant::fromValue(*item);
    case PixelSizeRole:
        return QSize(static_cast<int>(item->pixelWidth), static_cast<int>(item->pixelHeight));
    case IsBestPhotoRole:
        return m_group.bestPhotoID && *m_group.bestPhotoID == item->id;
    case Qt::ToolTipRole: {
        const PhotoItem* listed = m_appState.photoWithID(item->id);
        // The photo list decides; the group's copy counts only when the photo is not listed.
        const bool locked = listed ? listed->isLocked : item->isLocked;
        return locked ? lockedTooltip() : toggleTooltip();
    }
    default:
        return {};
    }
}

} // namespace orvanta
