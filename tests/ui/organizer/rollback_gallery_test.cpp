// Renders the organisation history into PNG files under <build>/ui-gallery/ for visual review,
// on the window's background at the main window's size.
#include "history_fixture.h"
#include "support/gallery.h"
#include "support/held_rename_ops.h"
#include "support/scripted_dialogs.h"
#include "support/widget_events.h"
#include "ui/kit/theme.h"
#include "ui/organizer/rollback_view.h"

#include <QLocale>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace Qt::StringLiterals;

// The screen on the history's background, as the main window hosts it.
class HistoryBackdrop : public QWidget {
public:
    // The layout makes the backdrop the parent of the screen, which is then deleted together with
    // it. The screen therefore has to be allocated with new and must not be deleted by the caller.
    explicit HistoryBackdrop(QWidget* screen)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        resize(1280, 900);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::backgroundGradient(Screen::organizeHistory).over(rect()));
    }
};

class RollbackGallery : public ::testing::Test {
protected:
    // Dates and numbers in the pictures follow the default locale, so it is fixed here and put
    // back to C in the destructor.
    RollbackGallery() { QLocale::setDefault(QLocale(u"en_US"_s)); }
    ~RollbackGallery() override { QLocale::setDefault(QLocale::c()); }

    // Shows the state in a new view, waits for its entries and stores the picture. A failed wait
    // returns from this method alone; the calling test goes on.
    void save(OrganizationHistoryState& state, const char* name)
    {
        // Owned by the backdrop, and so gone when this method returns, before the caller's state
        // is destroyed.
        auto* view = new RollbackView(state, dialogs);
        HistoryBackdrop backdrop(view);
        backdrop.show();
        // Two of the tests never call reload() themselves: there, showing the view is what starts
        // the loading.
        ASSERT_TRUE(test::waitUntil([&] { return state.hasLoaded() && !state.isLoading(); }));
        test::saveToGallery(backdrop, QString::fromLatin1(name));
    }

    // Six organisations of the past weeks: one to a drive that is not there, one still running.
    void pastOrganisations()
    {
        const QString home = history.dir.path() + u"/home/sam/Pictures"_s;
        const QString archive = home + u"/Family Archive"_s;
        // Creates the archive folder on disk; the path under /media is never created.
        QDir().mkpath(archive);
        // The entries date from 1, 3, 6, 10 and 13 days ago, and the running one, an hour after
        // base, is the newest of the six.
        const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
        history.save(base, OrganizationSystem::chronological, home + u"/Imports"_s, archive, 1284);
        history.save(base.addDays(-2), OrganizationSystem::eventBased,
                     home + u"/Phone Backup 2023"_s, archive, 5312);
        const auto running = history.save(base.addSecs(3600), OrganizationSystem::cameraFirst,
                                          home + u"/Camera Roll"_s, archive, 0);
        history.save(base.addDays(-5), OrganizationSystem::flatChronological, home + u"/Desktop"_s,
                     u"/media/sam/Backup Drive/Photos by Year"_s, 842);
        history.save(base.addDays(-9), OrganizationSystem::custom,
                     home + u"/Scans of the old family albums from grandmother's attic"_s,
                     archive + u"/Scanned albums sorted by decade and then by occasion"_s, 96);
        history.save(base.addDays(-12), OrganizationSystem::chronological, home + u"/Holiday"_s,
                     archive, 1);
        // The open journal marks this entry as still running. The handle is kept in the fixture
        // because a local one would be gone before the picture is taken.
        m_held = history.store.fileOps().openJournal(history.store.journalPath(running.id));
    }

    test::HistoryStore history;
    test::ScriptedDialogs dialogs{0};
    // Declared after history, so the handle is released before the store it belongs to.
    FileResult<FileHandle> m_held;
};

TEST_F(RollbackGallery, Empty)
{
    OrganizationHistoryState state;
    save(state, "history_empty");
}

TEST_F(RollbackGallery, BadgedRows)
{
    pastOrganisations();
    OrganizationHistoryState state;
    save(state, "history_rows");
    EXPECT_EQ(state.entries().size(), 6);
}

TEST_F(RollbackGallery, UndoRunning)
{
    pastOrganisations();
    const QString dir = history.dir.path();
    const auto target =
        history.save(QDateTime::currentDateTimeUtc(), OrganizationSystem::eventBased,
                     dir + u"/home/sam/Pictures/Inbox"_s, dir + u"/Sorted"_s, 40, true);
    // The argument picks the rename that blocks. It is well below the 40 files, so the picture
    // shows an undo partway through.
    auto ops = std::make_shared<test::HeldRenameOps>(6);
    OrganizationHistoryState state(ops);
    // A failed assertion leaves the test early with the worker still blocked. Declared after the
    // state, this guard runs before the state's destructor and frees the worker first.
    const auto letGo = qScopeGuard([&] { ops->proceed.release(100); });
    // No view exists yet to start the loading, and requestUndo() needs the entry to be known.
    state.reload();
    ASSERT_TRUE(test::waitUntil([&] { return state.hasLoaded(); }));
    state.requestUndo(target.id);
    ASSERT_TRUE(test::waitUntil([&] { return state.alert().has_value(); }));
    ASSERT_EQ(state.alert()->title, u"Undo Organization?"_s)
        << state.alert()->message.toStdString();
    // Without a view the scripted dialogs are not involved, so the test answers the alert itself;
    // 1 is the "Undo" button.
    state.answerAlert(1);
    // Blocks this thread for up to a minute until the worker arrives at the held rename. The
    // progress then comes through the event loop, so it needs a wait of its own.
    ASSERT_TRUE(ops->reached.tryAcquire(1, 60000));
    ASSERT_TRUE(test::waitUntil([&] { return state.rollbackProgress().has_value(); }));
    save(state, "history_undo_running");
    // Cancelled while the rename is still held; released first, the worker could run through all
    // the files.
    state.cancelRollback();
    ops->proceed.release(100);
    EXPECT_TRUE(test::waitUntil([&] { return !state.isRollingBack(); }));
}

} // namespace
} // namespace orvanta
