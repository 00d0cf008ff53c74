#pragma once

#include "model/photo_group.h"
#include "ui/browse/photo_row_source.h"

#include <QAbstractListModel>

namespace orvanta {

class AppState;

// The photos of one group card's strip, in group order. Besides the photo roles it tells
// whether a photo is the group's best one and gives the thumbnail's tooltip, which follows the
// photo's lock in the photo list.
class GroupPhotosModel : public QAbstractListModel, public PhotoRowSource {
    Q_OBJECT

public:
    enum Role { IsBestPhotoRole = PixelSizeRole + 100 };

    explicit GroupPhotosModel(const AppState& appState, QObject* parent = nullptr);

    // Resets only when the photos differ (by id); otherwise tells the rows to read again.
    void setGroup(const PhotoGroup& group);
    const PhotoGroup& group() const { return m_group; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const PhotoItem* photoAtRow(int row) const override;

    static QString lockedTooltip() { return QStringLiteral("This photo is locked"); }
    static QString toggleTooltip() { return QStringLiteral("Click to toggle mark"); }

private:
    const AppState& m_appState;
    PhotoGroup m_group;
};

} // namespace orvanta
