#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

class QListView;

namespace orvanta {

class ActionButton;
class AppState;
class AutoMarkRuleDelegate;
class AutoMarkRuleListModel;

// The "Auto Mark" tab: the ordered auto-mark rules of AppState, one row each, which the user
// reorders by dragging, switches on and off and sets to prefer higher or lower values, and
// "Reset to Defaults". Every change goes straight into AppState::autoMarkRules; nothing is
// written to the user defaults.
class AutoMarkRulesTab : public QWidget {
    Q_OBJECT
public:
    explicit AutoMarkRulesTab(AppState& state, QWidget* parent = nullptr);

    AutoMarkRuleListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    AutoMarkRuleDelegate* delegate() const { return m_delegate; }
    ActionButton* resetButton() const { return m_reset; }
    // The direction menu of the last picker clicked, while it is open; else null.
    QMenu* openPicker() const { return m_picker; }

private:
    void showPicker(int row, const QString& ruleID, const QRect& globalRect);

    AutoMarkRuleListModel* m_model;
    QListView* m_list;
    AutoMarkRuleDelegate* m_delegate;
    ActionButton* m_reset;
    QPointer<QMenu> m_picker;
};

} // namespace orvanta
