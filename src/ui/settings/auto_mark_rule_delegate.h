#pragma once

#include <QStyledItemDelegate>

namespace orvanta {

// Paints one rule row of the auto-mark rules tab: the drag handle, the on/off switch with the
// type's symbol, name and description, the direction picker and the position label. A click on
// the switch writes the rule's new state; a click on the picker asks for its menu.
class AutoMarkRuleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AutoMarkRuleDelegate(QObject* parent = nullptr);

    // Where the parts of a row lie, for a row drawn in `rowRect`.
    static QRect switchRect(const QRect& rowRect);
    static QRect pickerRect(const QRect& rowRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

Q_SIGNALS:
    // The picker of the row at `row`, built for `ruleID`, was clicked; `globalRect` is where it
    // is on screen.
    void pickerClicked(int row, const QString& ruleID, const QRect& globalRect);

private:
    static QRect textRect(const QRect& rowRect);
};

} // namespace orvanta
