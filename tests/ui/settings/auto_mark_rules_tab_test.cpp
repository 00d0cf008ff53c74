/*
 * Drives the auto mark rules tab through its list model, through simulated drag events and through
 * mouse clicks, then checks both what the list shows and what AppState holds. The state owns the
 * rules: the model reads rows from it and writes edits back, so a list replaced in the state
 * appears in the rows at once. Moves renumber priorities from 0, while a reset brings back
 * defaults numbered from 1, and several checks use that difference to tell which path ran. Clicks
 * and drops are aimed at row rectangles, so the tab has to be shown and laid out first.
 */
#include "ui/settings/auto_mark_rules_tab.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/settings/auto_mark_rule_delegate.h"
#include "ui/settings/auto_mark_rule_list_model.h"

#include "settings_test_support.h"
#include "support/widget_events.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace orvanta {
namespace {

using Model = AutoMarkRuleListModel;
using RuleType = AutoMarkRule::RuleType;

// Reads the names through the model's display role, so a comparison covers what the list shows and
// not only what the state stores.
QStringList shownNames(const Model& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row).data().toString());
    return names;
}

// Keeps list order instead of sorting, so a comparison with 0 to 7 proves that priorities rise
// from the top row down.
QList<std::int64_t> prioritiesOf(const AutoMarkRuleList& rules)
{
    QList<std::int64_t> priorities;
    for (const AutoMarkRule& rule : rules)
        priorities.append(rule.priority);
    return priorities;
}

// The order matters as much as the names: tests address rules by row, so row 0 is Source, row 6 is
// File Size and row 7 is Date Created.
const QStringList kDefaultNames{"Source",       "Rating",     "Sharpness", "Exposure",
                                "Face Quality", "Dimensions", "File Size", "Date Created"};

// Each test gets a fresh state and a visible tab. The tab is declared after the state it was built
// on, so it is destroyed first, while that state still exists.
class AutoMarkRulesTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tab = std::make_unique<AutoMarkRulesTab>(state);
        tab->resize(500, 360);
        tab->show();
        // Lets pending show and layout events run, since rowRect() is only useful once the list
        // has placed its rows.
        QApplication::processEvents();
    }
    Model& model() { return *tab->model(); }
    QRect rowRect(int row) { return tab->list()->visualRect(model().index(row)); }

    AppState state;
    std::unique_ptr<AutoMarkRulesTab> tab;
};

TEST_F(AutoMarkRulesTabTest, RowsShowTheRulesInListOrderWithTheirPositions)
{
    ASSERT_EQ(shownNames(model()), kDefaultNames);
    const QModelIndex first = model().index(0);
    EXPECT_EQ(first.data(Model::SymbolNameRole).toString(), "folder");
    EXPECT_EQ(first.data(Model::DescriptionRole).toString(),
              "Prefer photos from the Photos Library over files on disk.");
    EXPECT_EQ(first.data(Model::DirectionLabelRole).toString(), "Prefer Higher");
    EXPECT_EQ(first.data(Model::PositionTextRole).toString(), "#1");

    // Whatever priorities a restored session brought, the labels count rows from the top.
    AutoMarkRuleList restored = state.autoMarkRules();
    // The defaults are numbered 1 to 8, so reversing them hands over priority 8 in the first row.
    // That row must still read "#1", because the label comes from the row and not from the
    // priority.
    std::reverse(restored.begin(), restored.end());
    restored[0].preferHigher = false;
    state.setAutoMarkRules(restored);
    EXPECT_EQ(model().index(0).data().toString(), "Date Created");
    EXPECT_EQ(model().index(0).data(Model::PositionTextRole).toString(), "#1");
    EXPECT_EQ(model().index(0).data(Model::DirectionLabelRole).toString(), "Prefer Lower");
    EXPECT_EQ(model().index(7).data(Model::PositionTextRole).toString(), "#8");
}

TEST_F(AutoMarkRulesTabTest, MovingARowMovesTheRuleAndRenumbersFromZero)
{
    QSignalSpy moved(&model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
    // The destination follows Qt's moveRows convention: it names the row to insert before, counted
    // while the moved row is still in place. Moving row 0 to 3 therefore puts Source at index 2,
    // behind Rating and Sharpness.
    ASSERT_TRUE(model().moveRows({}, 0, 1, {}, 3));
    EXPECT_EQ(shownNames(model()).mid(0, 3), (QStringList{"Rating", "Sharpness", "Source"}));
    EXPECT_EQ(state.autoMarkRules()[2].type, RuleType::source);
    EXPECT_EQ(prioritiesOf(state.autoMarkRules()), (QList<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(model().index(2).data(Model::PositionTextRole).toString(), "#3");
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(reset.count(), 0) << "a row keeps its identity through a drag";

    // Onto itself: the order stays and the priorities are renumbered all the same.
    state.setAutoMarkRules(AutoMarkRule::defaultRules());
    // Destination 5 is the gap directly below row 4, so nothing changes place. The priority 0
    // checked below shows that renumbering still ran, since the defaults start at 1.
    ASSERT_TRUE(model().moveRows({}, 4, 1, {}, 5));
    EXPECT_EQ(shownNames(model()), kDefaultNames);
    EXPECT_EQ(state.autoMarkRules()[0].priority, 0);

    // A drop of a row's own data lands before the row it is dropped on.
    std::unique_ptr<QMimeData> dragged(model().mimeData({model().index(7)}));
    // Row and column -1 with a valid parent index is how Qt reports a drop onto an item instead of
    // between two. A true result would tell the view that the move succeeded and that it may
    // delete the source row, which the model has already moved.
    EXPECT_FALSE(model().dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, model().index(1)))
        << "nothing is left for the view to remove";
    EXPECT_EQ(shownNames(model()).mid(0, 3), (QStringList{"Source", "Date Created", "Rating"}));
    EXPECT_EQ(prioritiesOf(state.autoMarkRules()), (QList<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// Sends the events a real drag would deliver to the viewport, so the view's own drop handling is
// covered as well as the model. The mime data must outlive all three events, because they only
// point to it.
TEST_F(AutoMarkRulesTabTest, ARowDroppedIntoTheListLandsWhereItWasDropped)
{
    QWidget* viewport = tab->list()->viewport();
    std::unique_ptr<QMimeData> dragged(model().mimeData({model().index(6)}));
    // Three pixels below the top edge is close enough to count as a drop above row 1, so File Size
    // has to land between Source and Rating.
    const QPoint above(rowRect(1).center().x(), rowRect(1).top() + 3); // the upper edge of row 1
    QDragEnterEvent enter(above, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(above, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(above, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(shownNames(model()).mid(0, 3), (QStringList{"Source", "File Size", "Rating"}));
    // A view that removed the dragged row after the model had moved it would leave 7 rows here.
    EXPECT_EQ(model().rowCount(), 8) << "nothing was removed after the move";
    EXPECT_EQ(prioritiesOf(state.autoMarkRules()), (QList<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(AutoMarkRulesTabTest, TheSwitchAndThePickerWriteTheirRuleInPlace)
{
    QSignalSpy changes(&state, &AppState::autoMarkRulesChanged);
    test::click(tab->list()->viewport(), AutoMarkRuleDelegate::switchRect(rowRect(2)).center());
    EXPECT_FALSE(state.autoMarkRules()[2].isEnabled);
    // Priority 3 is the default for the third row. A write that went through the move path would
    // have renumbered it to 2.
    EXPECT_EQ(state.autoMarkRules()[2].priority, 3);
    EXPECT_FALSE(model().index(2).data(Model::EnabledRole).toBool());
    EXPECT_EQ(changes.count(), 1);

    test::click(tab->list()->viewport(), AutoMarkRuleDelegate::pickerRect(rowRect(1)).center());
    QMenu* picker = tab->openPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->actions().size(), 2);
    EXPECT_EQ(picker->actions()[0]->text(), "Prefer Higher");
    EXPECT_TRUE(picker->actions()[0]->isChecked());
    // Action 1 is "Prefer Lower". Triggering it stands in for choosing it from the open menu.
    picker->actions()[1]->trigger();
    EXPECT_FALSE(state.autoMarkRules()[1].preferHigher);
    EXPECT_EQ(model().index(1).data(Model::DirectionLabelRole).toString(), "Prefer Lower");

    // A picker left open while the list changed writes into no other rule.
    test::click(tab->list()->viewport(), AutoMarkRuleDelegate::pickerRect(rowRect(3)).center());
    picker = tab->openPicker();
    ASSERT_NE(picker, nullptr);
    // Replaces the whole list while the menu for row 3 is still open. A rule sits in that row
    // again, so the menu must not write by row number alone; comparing the full lists catches a
    // write to any rule.
    state.setAutoMarkRules(AutoMarkRule::defaultRules());
    const AutoMarkRuleList fresh = state.autoMarkRules();
    picker->actions()[1]->trigger();
    EXPECT_EQ(state.autoMarkRules(), fresh);
}

TEST_F(AutoMarkRulesTabTest, ResetBringsBackTheDefaultsWithNewIds)
{
    // Destination 8 equals the row count and so means the end of the list. Source goes last and
    // Rating becomes row 0, which the next line switches off, leaving both order and content for
    // the reset to undo.
    model().moveRows({}, 0, 1, {}, 8);
    model().writeEnabled(0, state.autoMarkRules()[0].id, false);
    const AutoMarkRuleList before = state.autoMarkRules();
    QSignalSpy reset(&model(), &QAbstractItemModel::modelReset);
    test::click(tab->resetButton());
    EXPECT_EQ(shownNames(model()), kDefaultNames);
    EXPECT_EQ(prioritiesOf(state.autoMarkRules()), (QList<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(reset.count(), 1) << "new ids rebuild every row";
    for (int row = 0; row < 8; ++row) {
        EXPECT_TRUE(model().index(row).data(Model::EnabledRole).toBool());
        EXPECT_NE(state.autoMarkRules()[row].id, before[row].id);
    }

    // An empty list shows no rows and a move on it does nothing; reset fills it again.
    state.setAutoMarkRules({});
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_FALSE(model().moveRows({}, 0, 1, {}, 0));
    test::click(tab->resetButton());
    EXPECT_EQ(model().rowCount(), 8);
    // Moves, switches and resets live in the state alone and leave no key in the user defaults.
    EXPECT_TRUE(test::storedPreferenceKeys().isEmpty());
}

} // namespace
} // namespace orvanta
