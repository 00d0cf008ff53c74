/*
 * Puts the count line in front of the duplicate groups, so group i sits in row i + 1 and an empty
 * list has no rows at all.
 */
#include "ui/contacts/contact_group_list_model.h"

namespace orvanta {

void ContactGroupListModel::setGroups(QList<ContactDuplicateGroup> groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
}

// The pointer leads into the model's own list, so it must not be kept across setGroups.
const ContactDuplicateGroup* ContactGroupListModel::groupAt(int row) const
{
    const int index = row - 1;
    return index >= 0 && index < m_groups.size() ? &m_groups[index] : nullptr;
}

void ContactGroupListModel::setActionsEnabled(bool enabled)
{
    if (m_actionsEnabled == enabled)
        return;
    m_actionsEnabled = enabled;
    // Only the cards depend on the flag: with three groups rows 1 to 3 are repainted and the count
    // line is left alone. An empty list has no index to report.
    if (!m_groups.isEmpty())
        Q_EMIT dataChanged(index(1), index(static_cast<int>(m_groups.size())));
}

QString ContactGroupListModel::countLine(int groups)
{
    return QString::number(groups) + QStringLiteral(" duplicate groups found");
}

int ContactGroupListModel::rowCount(const QModelIndex& parent) const
{
    // Three groups give 4 rows.
    return parent.isValid() || m_groups.isEmpty() ? 0 : static_cast<int>(m_groups.size()) + 1;
}

QVariant ContactGroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    if (index.row() == kCountRow)
        return countLine(static_cast<int>(m_groups.size()));
    const ContactDuplicateGroup* group = groupAt(index.row());
    return group ? group->reason : QVariant();
}

QString contactNameLine(const Contact& contact)
{
    return contact.givenName + u' ' + contact.familyName;
}

} // namespace orvanta
