/*
 * Builds a tab around a list view whose rows come from a model over the application state, and
 * runs the menu that sets a rule's direction. A click on a row's picker arrives from the delegate
 * with the row, the rule's id and the picker's rectangle on the screen. showPicker opens a menu
 * there, and the chosen entry writes back through the model. The reset button is wired directly to
 * the model, so the tab holds no rule data of its own.
 */
#include "ui/settings/auto_mark_rules_tab.h"

#include "comparison/auto_mark_rule.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"
#include "ui/settings/auto_mark_rule_delegate.h"
#include "ui/settings/auto_mark_rule_list_model.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace orvanta {

AutoMarkRulesTab::AutoMarkRulesTab(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_model(new AutoMarkRuleListModel(state, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(new TextLabel(QStringLiteral("Auto Mark Rules"),
                                    TextStyles::font(TextStyle::headline), Theme::textPrimary(),
                                    this));
    auto* explanation = new TextLabel(
        QStringLiteral("Rules are applied in order. The photo with the highest composite score "
                       "across all enabled rules is kept; all others in the group are marked."),
        TextStyles::font(TextStyle::caption), Theme::textSecondary(), this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    m_list = new QListView(this);
    m_list->setModel(m_model);
    // The list is the delegate's parent because setItemDelegate takes no ownership.
    m_delegate = new AutoMarkRuleDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    // The model takes no drop but its own rows (known by their rule ids), so the plain mode is
    // as narrow as an internal move without depending on where the drag came from.
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // The view asks for the size of each row instead of reusing the first row's size for the rest.
    m_list->setUniformItemSizes(false);
    m_list->setAlternatingRowColors(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(m_list, 1);
    connect(m_delegate, &AutoMarkRuleDelegate::pickerClicked, this, &AutoMarkRulesTab::showPicker);

    auto* buttons = new QHBoxLayout;
    m_reset = new ActionButton(QStringLiteral("Reset to Defaults"), ActionButton::Style::bordered,
                               ActionButton::ControlSize::regular, this);
    connect(m_reset, &QAbstractButton::clicked, m_model, &AutoMarkRuleListModel::resetToDefaults);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void AutoMarkRulesTab::showPicker(int row, const QString& ruleID, const QRect& globalRect)
{
    // At most one picker stays open. The guarded pointer turns null when a menu is deleted, so a
    // menu that closed by itself leaves nothing dangling here.
    if (m_picker)
        m_picker->close();
    auto* menu = new QMenu(this);
    // Each click builds a new menu as a child of the tab; without deletion on close they would
    // pile up until the tab goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Read when the menu opens, to tick the entry in force: for a rule that prefers higher values
    // the first entry is ticked and the second is not.
    const bool current =
        m_model->data(m_model->index(row), AutoMarkRuleListModel::PreferHigherRole).toBool();
    for (const bool preferHigher : {true, false}) {
        QAction* action = menu->addAction(directionLabel(preferHigher));
        action->setCheckable(true);
        action->setChecked(preferHigher == current);
        // The row and rule as they were when the picker opened: a list changed meanwhile gets
        // no write into another rule.
        connect(action, &QAction::triggered, this, [this, row, ruleID, preferHigher] {
            m_model->writePreferHigher(row, ruleID, preferHigher);
        });
    }
    m_picker = menu;
    menu->setMinimumWidth(globalRect.width());
    // popup returns at once, so the choice comes back later through the triggered signals
    // connected above.
    menu->popup(globalRect.bottomLeft());
}

} // namespace orvanta
