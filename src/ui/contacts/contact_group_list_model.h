#pragma once

#include "contacts/contact_duplicate_group.h"

#include <QAbstractListModel>

namespace orvanta {

// The list of the contact cleanup screen: the count line, then one row per group.
class ContactGroupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    static constexpr int kCountRow = 0;

    void setGroups(QList<ContactDuplicateGroup> groups);
    const QList<ContactDuplicateGroup>& groups() const { return m_groups; }
    // The group shown in `row`, or null for the count line and rows out of range.
    const ContactDuplicateGroup* groupAt(int row) const;
    static int rowOfGroup(int groupIndex) { return groupIndex + 1; }

    // Whether the cards' buttons act; off from an action until the next search.
    bool actionsEnabled() const { return m_actionsEnabled; }
    void setActionsEnabled(bool enabled);

    // "<n> duplicate groups found": the same wording for one group.
    static QString countLine(int groups);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ContactDuplicateGroup> m_groups;
    bool m_actionsEnabled = true;
};

// "<given> <family>": the space stays when a part is empty.
QString contactNameLine(const Contact& contact);

} // namespace orvanta
