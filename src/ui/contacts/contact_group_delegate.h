#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace orvanta {

class ActionButton;
struct ContactDuplicateGroup;

// Paints the count line and the group cards of the contact cleanup list: the reason and the
// number of contacts, a row per contact (name, first phone number, first e-mail address), and
// the "Merge" and "Delete Duplicates" buttons, which it also answers.
class ContactGroupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { merge, deleteDuplicates };

    explicit ContactGroupDelegate(QAbstractItemView* view);
    ~ContactGroupDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a button of the card in `itemRect` lies.
    QRect buttonRect(const QRect& itemRect, Button button) const;

Q_SIGNALS:
    void buttonClicked(int row, orvanta::ContactGroupDelegate::Button button);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int cardHeight(const ContactDuplicateGroup& group) const;
    int contactRowHeight(int lines) const;
    QRect cardRect(const QRect& itemRect) const;
    void paintCard(QPainter* painter, const QRect& itemRect, const ContactDuplicateGroup& group,
                   bool enabled) const;

    QPointer<QAbstractItemView> m_view;
    ActionButton* m_merge;
    ActionButton* m_delete;
};

} // namespace orvanta
