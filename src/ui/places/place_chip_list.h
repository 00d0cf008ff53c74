#pragma once

#include "model/location_cluster.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace orvanta {

// The places as a list of chips: one row per cluster, in the clusters' order.
class PlaceChipModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PlaceIDRole = Qt::UserRole + 1, PlaceNameRole, PhotoCountRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    void setClusters(const QList<LocationCluster>& clusters);
    // The chip of this id shows as selected (no chip when absent or unknown).
    void setSelectedID(const QString& id);
    const QString& selectedID() const { return m_selectedID; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Chip {
        QString id;
        QString name;
        qsizetype count = 0;
    };
    QList<Chip> m_chips;
    QString m_selectedID;
};

// Paints a chip: a pin symbol, the place's name over its photo count, on a rounded plate that is
// brighter while selected.
class PlaceChipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The row of chips: scrolls across, without scroll bars, one click selects.
class PlaceChipList : public QListView {
    Q_OBJECT
public:
    explicit PlaceChipList(QWidget* parent = nullptr);
    PlaceChipModel* chips() const { return m_model; }

Q_SIGNALS:
    void placeClicked(const QString& id);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    PlaceChipModel* m_model;
};

} // namespace orvanta
