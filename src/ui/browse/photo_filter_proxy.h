#pragma once

#include "ui/browse/photo_row_source.h"

#include <QAbstractProxyModel>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <vector>

namespace orvanta {

// The photos whose file name contains the filter text, ignoring case, in their order. The text
// is used as typed (no trimming, no words, no wildcards); an empty text keeps every photo.
// Filtering runs when the text or the photos change, never for a change of marks, which passes
// through to the one row it concerns.
class PhotoFilterProxy : public QAbstractProxyModel, public PhotoRowSource {
    Q_OBJECT
public:
    explicit PhotoFilterProxy(QObject* parent = nullptr);

    // The source must also be a PhotoRowSource (PhotoListModel is).
    void setSourceModel(QAbstractItemModel* source) override;

    const QString& filterText() const { return m_filterText; }
    void setFilterText(const QString& text);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

    const PhotoItem* photoAtRow(int row) const override;
    int sourceRow(int row) const { return m_rows[static_cast<size_t>(row)]; }

private:
    // The names of the source rows case-folded, one after another, so that a keystroke only
    // compares. Folded up to row `upTo` (exclusive) from where the folding stands.
    void foldNames(int upTo);
    int foldedCount() const;
    void forgetFoldedNames();
    void scheduleFolding();
    QStringView foldedName(int sourceRow) const;
    bool accepts(int sourceRow) const;
    void refilter();
    void sourceReset();
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    void ensureInverse() const;

    const PhotoRowSource* m_rowSource = nullptr;
    QString m_filterText;
    QString m_foldedText;
    std::vector<char16_t> m_foldedNames;
    std::vector<int> m_foldedStarts; // one more than rows folded: where each name begins
    QTimer m_foldTimer;
    static constexpr int foldSlice = 10'000;
    std::vector<int> m_rows;               // source row of each row
    mutable std::vector<int> m_proxyRowOf; // row of each source row, or −1; built on demand
    mutable bool m_inverseValid = false;
};

} // namespace orvanta
