/*
 * Tests the history screen with real entries in a temporary store, from the empty state to
 * deleting an entry and stopping an undo. Clicks on a row go to the buttons painted there, the
 * view passes the resulting questions to scripted dialogs, and the state does the work in the
 * background. Most checks therefore wait for a condition first. Since dialogs.answer applies to
 * whatever is asked next, it has to be set before the click.
 */
#include "history_fixture.h"
#include "support/held_rename_ops.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/organizer/history_row_delegate.h"
#include "ui/organizer/rollback_view.h"

#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace Qt::StringLiterals;

class RollbackViewTest : public ::testing::Test {
protected:
    // Loading starts with the show and ends later, so row counts mean nothing before hasLoaded().
    // A failed wait returns from here, not from the test.
    void show(RollbackView& view)
    {
        view.resize(1000, 700);
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.state().hasLoaded(); }));
    }
    // Clicks a painted button of a row.
    void clickRow(RollbackView& view, int row, HistoryRowDelegate::Button button)
    {
        // The row's buttons are painted and are no widgets, so their place is computed from the
        // row's rectangle by the delegate's own functions. visualRect() uses viewport coordinates,
        // which is why the viewport receives the click.
        const QRect rect = view.list()->visualRect(view.list()->model()->index(row, 0));
        const QRect target = button == HistoryRowDelegate::Button::undo
                                 ? HistoryRowDelegate::undoRect(rect)
                                 : HistoryRowDelegate::removeRect(rect);
        test::click(view.list()->viewport(), target.center());
    }

    test::HistoryStore history;
    // Answer 0 is "Cancel" in the undo question, so a test has to choose 1 to let something
    // happen.
    test::ScriptedDialogs dialogs{0};
};

TEST_F(RollbackViewTest, EmptyStateRowsAndTheirButtons)
{
    OrganizationHistoryState state;
    RollbackView view(state, dialogs);
    show(view);
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_FALSE(view.list()->isVisible());
    EXPECT_FALSE(view.progressSection()->isVisible());

    const QString dir = history.dir.path();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The "gone" folder is never created, which makes this entry the offline one; the newer entry
    // points to the existing directory.
    const auto older =
        history.save(now.addDays(-1), OrganizationSystem::eventBased, dir, dir + u"/gone"_s, 1234);
    const auto newest = history.save(now, OrganizationSystem::chronological, dir, dir, 3);
    // The entries were written straight to the store, so the state learns of them by this refresh.
    // The newest comes first: row 0 is newest, row 1 is older.
    test::click(view.refreshButton());
    ASSERT_TRUE(test::waitUntil([&] { return state.entries().size() == 2; }));
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_EQ(view.list()->model()->data(view.list()->model()->index(0, 0), Qt::UserRole).toUuid(),
              newest.id);

    // Undo on a reachable row confirms; on an offline one it warns. Cancel changes nothing.
    clickRow(view, 0, HistoryRowDelegate::Button::undo);
    ASSERT_TRUE(test::waitUntil([&] { return dialogs.questions.size() == 1; }));
    EXPECT_EQ(dialogs.questions[0].title, u"Undo Organization?"_s);
    EXPECT_EQ(dialogs.questions[0].buttons, (QStringList{u"Cancel"_s, u"Undo"_s}));
    EXPECT_EQ(dialogs.questions[0].cancelButton, 0);
    clickRow(view, 1, HistoryRowDelegate::Button::undo);
    ASSERT_TRUE(test::waitUntil([&] { return dialogs.questions.size() == 2; }));
    EXPECT_EQ(dialogs.questions[1].title, u"Drive May Be Offline"_s);
    EXPECT_FALSE(state.isRollingBack());

    clickRow(view, 1, HistoryRowDelegate::Button::remove);
    // Unlike the undo questions, this one is there as soon as the click returns, so there is no
    // wait.
    ASSERT_EQ(dialogs.questions.size(), 3);
    EXPECT_EQ(dialogs.questions[2].title, u"Delete History Entry?"_s);
    // The manifest on disk is the entry itself: it has to survive "Cancel" and disappear after
    // "Delete".
    EXPECT_TRUE(QFile::exists(history.store.manifestPath(older.id)));
    dialogs.answer = 1;
    clickRow(view, 1, HistoryRowDelegate::Button::remove);
    ASSERT_TRUE(test::waitUntil([&] { return state.entries().size() == 1; }));
    EXPECT_FALSE(QFile::exists(history.store.manifestPath(older.id)));
}

TEST_F(RollbackViewTest, ARunningUndoShowsItsProgressAndCanBeCancelled)
{
    const QString dir = history.dir.path();
    history.save(QDateTime::currentDateTimeUtc(), OrganizationSystem::cameraFirst, dir + u"/src"_s,
                 dir + u"/dest"_s, 3, true);
    // Holds the second of three renames, so one file is done and two remain while the progress is
    // checked.
    auto ops = std::make_shared<test::HeldRenameOps>(2);
    OrganizationHistoryState state(ops);
    // Frees the worker if an assertion ends the test early. On leaving, the view goes first, then
    // this guard runs, and the state is destroyed last.
    const auto letGo = qScopeGuard([&] { ops->proceed.release(100); });
    RollbackView view(state, dialogs);
    show(view);
    ASSERT_EQ(state.entries().size(), 1);

    dialogs.answer = 1;
    clickRow(view, 0, HistoryRowDelegate::Button::undo);
    ASSERT_TRUE(test::waitUntil([&] { return state.isRollingBack(); }));
    ASSERT_TRUE(ops->reached.tryAcquire(1, 60000));
    ASSERT_TRUE(test::waitUntil([&] { return view.progressSection()->isVisible(); }));
    // The count covers finished files: with the second rename held, that is 1 of 3.
    EXPECT_EQ(view.progressLabel()->text(), u"Reversing 1/3 files..."_s);
    EXPECT_EQ(view.progressBar()->value(), 1);
    EXPECT_EQ(view.progressBar()->maximum(), 3);
    // A second undo cannot start while one runs.
    clickRow(view, 0, HistoryRowDelegate::Button::undo);

    // The order matters. Cancel arrives while the second rename is held, and the release lets that
    // one finish, so 1 + 1 = 2 files are restored and the third is never started.
    test::click(view.cancelButton());
    ops->proceed.release(100);
    // The list is loaded again after the undo, so the entry count is stable once both flags are
    // down.
    ASSERT_TRUE(test::waitUntil([&] { return !state.isRollingBack() && !state.isLoading(); }));
    EXPECT_FALSE(view.progressSection()->isVisible());
    EXPECT_EQ(dialogs.questions.last().title, u"Rollback Stopped"_s);
    EXPECT_EQ(dialogs.questions.last().text,
              u"2 of 3 files were restored before the undo was stopped. The history entry was "_s
              u"kept, so you can try again."_s);
    // One file is still to be restored, so the entry must remain for another try.
    EXPECT_EQ(state.entries().size(), 1);
}

} // namespace
} // namespace orvanta
