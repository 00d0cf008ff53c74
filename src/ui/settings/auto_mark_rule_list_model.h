#pragma once

#include "comparison/auto_mark_rule.h"

#include <QAbstractListModel>
#include <QList>

namespace orvanta {

class AppState;

// The rows of the auto-mark rules tab: one per rule of AppState::autoMarkRules, in list order,
// built again whenever the list changes, whoever changed it. Rows can be dragged to another
// place (moveRows, or a drop of the rows' own data); a move renumbers the priorities 0…n−1.
// Writes go to AppState only, and only into the rule a row was built for.
class AutoMarkRuleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        RuleIDRole = Qt::UserRole + 1,
        SymbolNameRole,
        DescriptionRole,
        EnabledRole,        // writable
        PreferHigherRole,   // writable
        DirectionLabelRole, // "Prefer Higher" / "Prefer Lower"
        PositionTextRole,   // "#1" for the first row
    };

    static constexpr char mimeType[] = "application/x-orvanta-auto-mark-rule-ids";

    explicit AutoMarkRuleListModel(AppState& state, QObject* parent = nullptr);

    const QList<AutoMarkRule>& rules() const { return m_rules; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // `destinationChild` counts rows before the move, as beginMoveRows does. A move that keeps
    // the order still renumbers the priorities.
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Moves the dropped rows (known by their rules' ids) before `row`, or before `parent`'s row
    // when dropped onto a row, or last. Returns false so that the view removes nothing after.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The writes of a row built at `row` for the rule `ruleID`; nothing when that rule is no
    // longer there.
    bool writeEnabled(int row, const QString& ruleID, bool isEnabled);
    bool writePreferHigher(int row, const QString& ruleID, bool preferHigher);
    void resetToDefaults();

private:
    void rulesChanged();
    void moveAndRenumber(const QList<qsizetype>& sources, int destination);

    AppState& m_state;
    QList<AutoMarkRule> m_rules;
    bool m_applyingMove = false;
};

} // namespace orvanta
