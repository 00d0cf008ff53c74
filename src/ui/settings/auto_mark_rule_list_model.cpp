/*
 * Keeps a copy of the application state's rules and serves the rows from it. Edits do not touch
 * the copy: they go to the state, whose change signal brings the new list back and is turned into
 * either a data change or a reset. Moves are the exception, because the view must be told before
 * and after the rows change; a flag silences the signal handler meanwhile and the copy is replaced
 * inside the move. Drops are resolved from rule ids to rows and then take the same path.
 */
#include "ui/settings/auto_mark_rule_list_model.h"

#include "common/raw_enum.h"
#include "comparison/display_names.h"
#include "state/app_state.h"
#include "state/auto_mark_rule_edits.h"

#include <QMimeData>

namespace orvanta {

namespace edits = autoMarkRuleEdits;

AutoMarkRuleListModel::AutoMarkRuleListModel(AppState& state, QObject* parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_rules(state.autoMarkRules())
{
    connect(&state, &AppState::autoMarkRulesChanged, this, &AutoMarkRuleListModel::rulesChanged);
}

int AutoMarkRuleListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has rows, and a rule has no children.
    return parent.isValid() ? 0 : int(m_rules.size());
}

QVariant AutoMarkRuleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rules.size())
        return {};
    const AutoMarkRule& rule = m_rules[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return displayName(rule.type);
    case RuleIDRole:
        return rule.id;
    case SymbolNameRole:
        return symbolName(rule.type);
    case DescriptionRole:
        return description(rule.type);
    case EnabledRole:
        return rule.isEnabled;
    case PreferHigherRole:
        return rule.preferHigher;
    case DirectionLabelRole:
        return directionLabel(rule.preferHigher);
    case PositionTextRole:
        // Positions count from 1, so row 0 reads "#1"; the text follows the row, not a value
        // stored in the rule.
        return QStringLiteral("#%1").arg(qlonglong(index.row()) + 1);
    default:
        return {};
    }
}

bool AutoMarkRuleListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rules.size())
        return false;
    // The id is taken from the copy the view is showing, so the write is aimed at the rule the
    // user saw in that row.
    const QString id = m_rules[index.row()].id;
    if (role == EnabledRole)
        return writeEnabled(index.row(), id, value.toBool());
    if (role == PreferHigherRole)
        return writePreferHigher(index.row(), id, value.toBool());
    return false;
}

Qt::ItemFlags AutoMarkRuleListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled; // drops land between rows, never onto one
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool AutoMarkRuleListModel::writeEnabled(int row, const QString& ruleID, bool isEnabled)
{
    // The copy is not changed here; the row shows the new value once the state reports the change.
    return edits::setEnabled(m_state, row, ruleID, isEnabled);
}

bool AutoMarkRuleListModel::writePreferHigher(int row, const QString& ruleID, bool preferHigher)
{
    return edits::setPreferHigher(m_state, row, ruleID, preferHigher);
}

void AutoMarkRuleListModel::resetToDefaults()
{
    edits::resetToDefaults(m_state);
}

void AutoMarkRuleListModel::rulesChanged()
{
    if (m_applyingMove)
        return; // the move announces itself
    const QList<AutoMarkRule>& rules = m_state.autoMarkRules();
    // The same ids in the same order mean that only values differ, and a data change then keeps
    // selection and scroll position. Going from a, b to b, a, or adding a rule, needs a reset.
    bool sameRows = rules.size() == m_rules.size();
    for (qsizetype i = 0; sameRows && i < rules.size(); ++i)
        sameRows = rules[i].id == m_rules[i].id;
    if (!sameRows) {
        beginResetModel();
        m_rules = rules;
        endResetModel();
        return;
    }
    m_rules = rules;
    // An empty list has no first and last row to name.
    if (!m_rules.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rules.size()) - 1));
}

void AutoMarkRuleListModel::moveAndRenumber(const QList<qsizetype>& sources, int destination)
{
    // Without the flag, the state's signal would make rulesChanged() reset the model in the middle
    // of a move. Callers announce the change to the view around this call, as the copy takes its
    // new order here.
    m_applyingMove = true;
    edits::moveRules(m_state, sources, destination);
    m_applyingMove = false;
    m_rules = m_state.autoMarkRules();
}

bool AutoMarkRuleListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                     const QModelIndex& destinationParent, int destinationChild)
{
    const int rows = int(m_rules.size());
    // Refuses nested parents and ranges outside the list. As count is at least 1, a request that
    // passes also proves that the list is not empty.
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > rows || destinationChild < 0 || destinationChild > rows)
        return false;
    QList<qsizetype> sources;
    for (int i = 0; i < count; ++i)
        sources.append(sourceRow + i);
    // Onto itself beginMoveRows refuses; the rules are renumbered all the same.
    const bool keepsOrder = destinationChild >= sourceRow && destinationChild <= sourceRow + count;
    // With rows 1 and 2 as the source, destinations 1 to 3 leave the order as it is, while 0 and 4
    // move them. The last source row is inclusive, hence the - 1.
    if (!keepsOrder && !beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1,
                                      QModelIndex(), destinationChild))
        return false;
    moveAndRenumber(sources, destinationChild);
    // May only follow a beginMoveRows() that was accepted.
    if (!keepsOrder)
        endMoveRows();
    // The position labels of the rows between the two places changed.
    Q_EMIT dataChanged(index(0), index(rows - 1));
    return true;
}

QStringList AutoMarkRuleListModel::mimeTypes() const
{
    return {QString::fromLatin1(mimeType)};
}

QMimeData* AutoMarkRuleListModel::mimeData(const QModelIndexList& indexes) const
{
    // Ids are carried instead of row numbers, so a drop still finds its rules if the list changed
    // during the drag. They are joined by line breaks, so an id must not contain one.
    QStringList ids;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < m_rules.size())
            ids.append(m_rules[index.row()].id);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), ids.join(u'\n').toUtf8());
    return data;
}

bool AutoMarkRuleListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                            const QModelIndex&) const
{
    return data && action == Qt::MoveAction && data->hasFormat(QString::fromLatin1(mimeType));
}

bool AutoMarkRuleListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                         int column, const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A drop below the last row arrives with row -1 and goes to the end.
    int destination = parent.isValid() ? parent.row() : row;
    if (destination < 0 || destination > m_rules.size())
        destination = int(m_rules.size());
    QList<qsizetype> sources;
    const QStringList ids =
        QString::fromUtf8(data->data(QString::fromLatin1(mimeType))).split(u'\n');
    // Going through the list, not the ids, yields the rows in ascending order whatever the order
    // of selection, and skips ids that no longer exist.
    for (qsizetype i = 0; i < m_rules.size(); ++i)
        if (ids.contains(m_rules[i].id))
            sources.append(i);
    if (sources.isEmpty())
        return false;
    // Rows 1, 2, 3 give 3 - 1 + 1 = 3, equal to their number, and form one block; rows 0 and 2
    // give 3 for two rows and do not.
    const bool contiguous = sources.back() - sources.front() + 1 == sources.size();
    if (contiguous) {
        moveRows(QModelIndex(), int(sources.front()), int(sources.size()), QModelIndex(),
                 destination);
    } else {
        // beginMoveRows() can describe only a single block, so scattered rows are moved under a
        // reset.
        beginResetModel();
        moveAndRenumber(sources, destination);
        endResetModel();
    }
    return false;
}

} // namespace orvanta
