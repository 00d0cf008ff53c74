#pragma once

#include "model/photo_item.h"
#include "ui/browse/photo_row_source.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace orvanta {

class AppState;

// The photos of a column of sections (the smart-cleanup categories, the screenshots by age) as
// one list of rows, section after section. The records are the caller's copies and say only
// which photos to show: the tile delegate reads each photo's mark and lock from AppState by id.
// A change of marks, locks or selection in AppState updates the rows of the photos it names.
class SectionedPhotoModel : public QAbstractListModel, public PhotoRowSource {
    Q_OBJECT
public:
    explicit SectionedPhotoModel(AppState& appState, QObject* parent = nullptr);

    void setSections(QList<QList<PhotoItem>> sections);
    int sectionCount() const { return int(m_sections.size()); }
    const QList<PhotoItem>& section(int index) const { return m_sections.at(index); }
    int firstRow(int section) const { return m_firstRows.at(std::size_t(section)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const PhotoItem* photoAtRow(int row) const override;

private:
    void photosNamed(const QList<QString>& ids);

    QList<QList<PhotoItem>> m_sections;
    std::vector<int> m_firstRows; // one more than sections: the end
    // id → rows showing it (a photo can stand in several sections); made on first need.
    mutable QMultiHash<QString, int> m_rowsOfID;
    mutable bool m_rowsOfIDValid = false;
};

} // namespace orvanta
