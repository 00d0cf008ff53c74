#pragma once

#include "state/app_state.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>

namespace orvanta::test {

// The smallest list model over AppState::photos that keeps the state's per-photo contract: a
// flag or selection change updates the rows of the photos it names, found in O(1), and every
// other change of the list resets the model. Records what it did.
class PhotoRowsModel : public QAbstractListModel {
public:
    explicit PhotoRowsModel(AppState& state)
        : m_state(state)
    {
        connect(&state, &AppState::photoFlagsChanged, this, &PhotoRowsModel::update);
        connect(&state, &AppState::photoSelectionChanged, this, &PhotoRowsModel::update);
        connect(&state, &AppState::photosChanged, this, [this] {
            if (m_state.isFlagsOnlyChange())
                return;
            beginResetModel();
            endResetModel();
            ++resets;
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_state.photos().size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const PhotoItem& item = m_state.photos().at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return item.id;
        case Qt::CheckStateRole:
            return item.isMarked ? Qt::Checked : Qt::Unchecked;
        case Qt::UserRole:
            return item.isLocked;
        default:
            return {};
        }
    }

    int resets = 0;
    QList<int> updatedRows;

private:
    void update(const QList<QString>& ids)
    {
        for (const QString& id : ids) {
            const auto row = m_state.photoPosition(id);
            if (!row)
                continue; // a photo of the groups only
            const QModelIndex at = index(int(*row));
            Q_EMIT dataChanged(at, at);
            updatedRows.append(int(*row));
        }
    }

    AppState& m_state;
};

} // namespace orvanta::test
