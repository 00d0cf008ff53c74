#pragma once

#include "organizer/manifest_summary_index.h"

#include <QAbstractListModel>
#include <QRect>
#include <QStyledItemDelegate>
#include <QUuid>

namespace orvanta {

class OrganizationHistoryState;

// The history's rows, one per entry of the state, in its order.
class HistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit HistoryListModel(OrganizationHistoryState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The entry of a row; null outside the list.
    const HistoryEntry* entryAt(int row) const;
    // Whether the buttons of rows act now (no undo is running).
    bool actionsEnabled() const;

private:
    OrganizationHistoryState& m_state;
};

// Paints a history row: the system's symbol, the time with the "Drive offline" badge, the system
// and the number of files, the source and destination folders, and at the trailing end the
// "Undo" and trash buttons, or an "In progress" badge for a run still going. The buttons are
// painted, not widgets; a click on one is reported by a signal.
class HistoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 78;

    explicit HistoryRowDelegate(QObject* parent = nullptr);

    enum class Button { none, undo, remove };
    // Where the buttons of a row lie, for a row drawn in `row`.
    static QRect undoRect(const QRect& row);
    static QRect removeRect(const QRect& row);
    static Button buttonAt(const QRect& row, const QPoint& point);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

Q_SIGNALS:
    void undoClicked(const QUuid& id);
    void removeClicked(const QUuid& id);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace orvanta
