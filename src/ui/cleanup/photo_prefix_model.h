#pragma once

#include "model/photo_item.h"
#include "ui/browse/photo_row_source.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <memory>

namespace orvanta {

class AppState;

// The first `count` photos of a list the screen keeps (its derived, sorted list), as rows. A
// new count over the same list inserts or removes the rows at the end, nothing else; the records
// are the screen's copies, the tiles read marks and locks from AppState by id, and a change of them
// repaints the rows of the photos it names.
class PhotoPrefixModel : public QAbstractListModel, public PhotoRowSource {
    Q_OBJECT
public:
    explicit PhotoPrefixModel(AppState& appState, QObject* parent = nullptr);

    void setPhotos(std::shared_ptr<const QList<PhotoItem>> photos, qsizetype count);
    void setCount(qsizetype count);
    qsizetype count() const { return m_count; }
    // Whether the whole list (not only the rows shown) holds the photo.
    bool listHolds(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const PhotoItem* photoAtRow(int row) const override;

private:
    void indexIDs() const;
    void photosNamed(const QList<QString>& ids);

    std::shared_ptr<const QList<PhotoItem>> m_photos;
    qsizetype m_count = 0;
    mutable QHash<QString, int> m_rowOfID; // over the whole list; made on first need
};

} // namespace orvanta
