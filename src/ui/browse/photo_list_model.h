#pragma once

#include "model/photo_item.h"
#include "ui/browse/photo_row_source.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace orvanta {

class AppState;

// The photos of a screen as a model: AppState's photo list, followed as it changes, or a list
// the owner sets (marked photos, a cleanup category). Column 0 is the photo (what grids show);
// the other columns are the table's texts.
//
// A change of marks or locks updates the rows of those photos only, never the whole model, so
// a toggle repaints one tile; appended photos are inserted; anything else resets.
class PhotoListModel : public QAbstractTableModel, public PhotoRowSource {
    Q_OBJECT
public:
    enum Column { nameColumn, dimensionsColumn, sizeColumn, dateColumn, columnCount_ };

    // Follows AppState::photos.
    explicit PhotoListModel(AppState& appState, QObject* parent = nullptr);
    // Shows what setPhotos() gives it.
    struct OwnList {};
    PhotoListModel(AppState& appState, OwnList, QObject* parent = nullptr);

    // Only for a model with its own list.
    void setPhotos(QList<PhotoItem> photos);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const PhotoItem* photoAtRow(int row) const override;
    std::optional<int> rowOf(const QString& id) const;

    // The table's texts of a photo.
    static QString dimensionsText(const PhotoItem& item);
    static QString sizeText(const PhotoItem& item);
    static QString dateText(const PhotoItem& item);
    // A tooltip that shows `text` exactly (file names are never read as markup).
    static QString plainToolTip(const QString& text);

public Q_SLOTS:
    // These photos changed in place (marks, locks): their rows are updated, nothing else.
    void photosFlagsChanged(const QList<QString>& ids);

private:
    const QList<PhotoItem>& list() const;
    void listChanged();
    static quint8 flagsOf(const PhotoItem& item);
    void takeSnapshot();

    AppState& m_appState;
    bool m_followsAppState;
    QList<PhotoItem> m_ownList;
    // What the views were last told: the ids and the drawn flags of every row.
    QList<QString> m_ids;
    std::vector<quint8> m_flags;
    mutable QHash<QString, int> m_rowOfID;
    mutable bool m_rowOfIDValid = false;
};

} // namespace orvanta
