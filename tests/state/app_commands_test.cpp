/*
 * Drives AppCommands against a real AppState: a test shapes the state, calls perform or evaluate,
 * then reads back the state or the questions that ScriptedDialogs recorded. evaluate answers from
 * the state as it is now, while isEnabled returns a stored answer that catches up only after the
 * event loop has run, so a test that reads isEnabled must process events first. Dialog answers are
 * fixed when the fixture is built, so no test waits for a user. Imports, restores and update
 * checks finish later, and those tests wait on signals.
 */
#include "common/atomic_file.h"
#include "common/user_defaults.h"
#include "platform/updater.h"
#include "state/app_commands.h"
#include "state/app_state.h"
#include "state/import_routine.h"
#include "state/restore_routine.h"
#include "state/session_manager.h"
#include "state/shown_review.h"
#include "state/update_manager.h"

#include "support/fixtures.h"
#include "support/photo_builder.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orvanta {
namespace {

using enum AppCommand;

// The answer is the index of the button to press, and -1 presses none. Member order matters:
// imports, restores and commands are built from state, so it must be constructed before them and
// destroyed after them.
struct Fixture {
    explicit Fixture(int answer = -1, QStringList folders = {})
        : dialogs(answer, std::move(folders))
    {
    }
    // Static because it runs in the initializer of commands, while the fixture is still being
    // built.
    static SourceRoadsEnvironment quick()
    {
        SourceRoadsEnvironment environment;
        environment.pauseScale = 0;
        return environment;
    }

    test::ScriptedDialogs dialogs;
    AppState state;
    ImportRoutine imports{state};
    RestoreRoutine restores{state};
    // The null updater is why checkForUpdates appears in every disabled list of the enabling test;
    // the update test builds its own AppCommands with a real one.
    AppCommands commands{state, imports, restores, nullptr, quick()};
};

// Only the path is made up here, and no file is written. file("a") yields /pictures/a.jpg, which
// is enough for commands that tell files on disk from library photos.
PhotoItem file(const QString& id)
{
    return test::photo({.id = id, .path = QStringLiteral("/pictures/%1.jpg").arg(id)});
}

// The flags are set on the item directly, so a test can start from any mix of marked and locked
// without going through the commands under test.
PhotoItem library(const QString& id, bool marked = false, bool locked = false)
{
    PhotoItem item = test::libraryPhoto(id);
    item.isMarked = marked;
    item.isLocked = locked;
    return item;
}

// The result comes in allCases order. The enabling test sorts its expected list by enum value
// before comparing, so the two agree only while allCases runs in ascending order.
QList<AppCommand> disabledCommands(const AppCommands& commands)
{
    QList<AppCommand> disabled;
    for (AppCommand id : allCases<AppCommand>())
        if (!commands.evaluate(id))
            disabled.append(id);
    return disabled;
}

TEST(AppCommands, EnablingFollowsTheStateItReads)
{
    // These need files on disk, so they are disabled as a block once the list holds library
    // photos.
    const QList<AppCommand> organizing = {
        organizeFolder, organizeChronological, organizeEventBased, organizeCameraFirst,
        organizeFlat,   organizeCustom,        organizationHistory};
    // A case names only what is disabled. Since the whole list is compared, a command that is
    // wrongly enabled fails the case just as one that is wrongly disabled does.
    struct Case {
        const char* name;
        std::function<void(AppState&)> setUp;
        QList<AppCommand> disabled; // everything else is enabled
    };
    const Case cases[] = {
        {"empty list",
         [](AppState&) {},
         {checkForUpdates, clearPhotoList, restoreLastSession, mark, markAllExceptSelected,
          unmarkAll, lockUnlock, selectInSameFolder, compareDuplicateFiles, compareSimilarPhotos,
          compareSeriesOfShots, stopComparison, autoMark, markAllInGroup, nextGroup,
          previousGroup}},
        {"two files, nothing selected",
         [](AppState& s) {
             // Two photos are enough to enable the three compare commands and Mark All Except
             // Selected, while commands that need a selection, a mark or a group stay disabled.
             s.addPhotos({file("a"), file("b")});
         },
         {checkForUpdates, addFromPhotosLibrary, restoreLastSession, mark, unmarkAll, lockUnlock,
          selectInSameFolder, stopComparison, autoMark, markAllInGroup, nextGroup, previousGroup}},
        {"library photos, one selected, one marked, grouped",
         [](AppState& s) {
             // Each setup line unlocks something: b's mark enables unmarkAll, the selected a
             // enables mark and lockUnlock, and the group enables autoMark, markAllInGroup and the
             // two group steps.
             s.addPhotos({library("a"), library("b", true)});
             s.setSelectedPhotoIDs({"a"});
             s.setGroups({test::group("g", {"a", "b"})});
         },
         QList<AppCommand>{checkForUpdates, addFromFolder, restoreLastSession, stopComparison} +
             organizing},
        {"one file while comparing, a saved session",
         [](AppState& s) {
             s.addPhotos({file("a")});
             // This is the one case where stopComparison is enabled.
             s.setIsComparing(true);
             // An ASSERT may stand here because the lambda returns void; on failure it leaves only
             // the lambda, not the test. The session file lies on disk and nothing in this loop
             // removes it, so this case has to come after those that expect restoreLastSession to
             // be disabled.
             ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), "{}"));
         },
         {checkForUpdates, addFromPhotosLibrary, mark, unmarkAll, lockUnlock, selectInSameFolder,
          compareDuplicateFiles, compareSimilarPhotos, compareSeriesOfShots, autoMark,
          markAllInGroup, nextGroup, previousGroup}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setUp(f.state);
        QList<AppCommand> expected = c.disabled;
        std::sort(expected.begin(), expected.end());
        // evaluate reads the state directly, so this holds before any event has been processed.
        EXPECT_EQ(disabledCommands(f.commands), expected);
        // The stored enabling catches up once the event loop has run.
        QCoreApplication::processEvents();
        // The empty-list case changes nothing in the state, so the comparison below does not rely
        // on a change notice having arrived.
        f.commands.refresh();
        for (AppCommand id : allCases<AppCommand>())
            EXPECT_EQ(f.commands.isEnabled(id), f.commands.evaluate(id)) << toRaw(id).toStdString();
        // A disabled command does nothing, whatever asks for it.
        for (AppCommand id : expected)
            EXPECT_FALSE(f.commands.perform(id)) << toRaw(id).toStdString();
    }
}

TEST(AppCommands, ChangesAreEvaluatedOnceAfterTheyAllLanded)
{
    Fixture f;
    // The spy must be in place before the three changes, or an early evaluation would go
    // uncounted.
    QSignalSpy changed(&f.commands, &AppCommands::enablingChanged);
    f.state.addPhotos({file("a"), file("b")});
    f.state.setSelectedPhotoIDs({"a"});
    f.state.setGroups({test::group("g", {"a", "b"})});
    EXPECT_FALSE(f.commands.isEnabled(mark)) << "not before the event loop ran";
    QCoreApplication::processEvents();
    // Three changes to photos, selection and groups end in one signal, because the evaluation
    // waits for the event loop instead of following each setter.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(f.commands.isEnabled(mark));
    EXPECT_TRUE(f.commands.isEnabled(nextGroup));
}

TEST(AppCommands, TheUpdateCommandAnswersUnlessACheckRuns)
{
    // Built by hand rather than with Fixture, which passes no updater. The updater is declared
    // before commands because commands is given its address and must not outlive it.
    test::ScriptedDialogs dialogs;
    AppState state;
    ImportRoutine imports{state};
    RestoreRoutine restores{state};
    UpdateManager manager;
    Updater updater(&manager);
    AppCommands commands(state, imports, restores, &updater);
    // Without a feed the command is there, and says why it cannot check.
    ASSERT_TRUE(commands.evaluate(checkForUpdates));
    // perform returns true although no check starts: showing the reason counts as having carried
    // out the command.
    EXPECT_TRUE(commands.perform(checkForUpdates));
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0].title, "Updates Cannot Be Checked");
    EXPECT_FALSE(updater.isChecking());

    // With a feed it checks, and is unavailable until the check ends.
    UserDefaults::setValue(QString::fromLatin1(Updater::feedURLKey),
                           QUrl::fromLocalFile(QDir::homePath() + "/feed.json").toString());
    // The feed was stored after the updater was constructed, so this also shows that the address
    // is not fixed at construction.
    EXPECT_TRUE(commands.perform(checkForUpdates));
    EXPECT_TRUE(updater.isChecking());
    EXPECT_FALSE(commands.evaluate(checkForUpdates));
    // The spy is attached after the check began, which works only while checkFinished has not been
    // emitted yet; isChecking has just shown the check still open. The test asks only that the
    // check ends, not how, and gives it at most 20 seconds.
    QSignalSpy finished(&updater, &Updater::checkFinished);
    EXPECT_TRUE(finished.wait(20'000));
    EXPECT_TRUE(commands.evaluate(checkForUpdates));
}

TEST(AppCommands, ClearingAsksFirstAndCancelKeepsTheList)
{
    // One photo takes the singular and other counts the plural.
    EXPECT_EQ(AppCommands::clearQuestion(1).title, "Clear 1 photo from Orvanta?");
    EXPECT_EQ(AppCommands::clearQuestion(12).title, "Clear 12 photos from Orvanta?");
    const QuestionRequest question = AppCommands::clearQuestion(2);
    EXPECT_EQ(question.text,
              "This removes all photos from the list. Your files will not be deleted.");
    EXPECT_EQ(question.buttons, (QStringList{"Clear", "Cancel"}));
    // defaultButton is an index into buttons, so the test looks up the label instead of relying on
    // a position.
    EXPECT_EQ(question.buttons.at(question.defaultButton), "Cancel");

    // 1 presses Cancel, -1 presses nothing and 0 presses Clear. Only 0 may empty the list, so a
    // dismissed question counts as a refusal.
    for (int answer : {1, -1, 0}) {
        Fixture f(answer);
        f.state.addPhotos({file("a"), file("b")});
        // True for all three answers: the return value says that the command ran, not that the
        // user agreed.
        EXPECT_TRUE(f.commands.perform(clearPhotoList));
        ASSERT_EQ(f.dialogs.questions.size(), 1);
        EXPECT_EQ(f.dialogs.questions[0].title, "Clear 2 photos from Orvanta?");
        EXPECT_EQ(f.state.photos().size(), answer == 0 ? 0 : 2) << answer;
    }
}

TEST(AppCommands, MarkAndLockFlipEachSelectedPhoto)
{
    Fixture f;
    f.state.addPhotos({library("a", true), library("b"), library("c", false, true)});
    f.state.setSelectedPhotoIDs({"a", "b", "c"});
    // Each photo flips on its own instead of the selection taking one common value: a goes from
    // marked to unmarked, b the other way, and the locked c is passed over.
    f.commands.perform(mark);
    EXPECT_FALSE(f.state.photos()[0].isMarked);
    EXPECT_TRUE(f.state.photos()[1].isMarked);
    EXPECT_FALSE(f.state.photos()[2].isMarked) << "a locked photo is never marked";

    // This step builds on the one before: b is marked by now, so locking it can show that the mark
    // is dropped. c was locked at the start and flips to unlocked.
    f.commands.perform(lockUnlock);
    EXPECT_TRUE(f.state.photos()[0].isLocked);
    EXPECT_TRUE(f.state.photos()[1].isLocked);
    EXPECT_FALSE(f.state.photos()[1].isMarked) << "locking unmarks";
    EXPECT_FALSE(f.state.photos()[2].isLocked);
}

TEST(AppCommands, MarkAllInGroupMarksTheFirstTouchedGroupAsTheTrashCountsIt)
{
    Fixture f;
    f.state.addPhotos(
        {library("a"), library("b", true), library("c", false, true), library("d"), library("e")});
    // c is locked and b already marked, so g1 covers the three situations a group member can be
    // in: to be marked, marked before, and not markable.
    f.state.setGroups({test::group("g1", {"a", "b", "c"}), test::group("g2", {"d", "e"})});
    // The selection touches both groups: only the earlier one is marked.
    f.state.setSelectedPhotoIDs({"e", "a"});
    // The selection names e before a, yet g1 wins, because the order of the groups decides and not
    // that of the selection.
    f.commands.perform(markAllInGroup);

    QStringList marked;
    for (const PhotoItem& p : f.state.photos())
        if (p.isMarked)
            marked.append(p.id);
    EXPECT_EQ(marked, (QStringList{"a", "b"})) << "locked c skipped, b stays marked";
    // Groups hold their own copies of the photos, so a mark set in the list has to reach the
    // copies too.
    for (const PhotoItem& copy : f.state.groups()[0].photos)
        EXPECT_EQ(copy.isMarked, copy.id != "c") << copy.id.toStdString();
    EXPECT_EQ(f.state.markedCount(), 2) << "what the trash confirmation counts";

    // An ID that belongs to no group leaves the command without a target, and the count stays at
    // 2.
    f.state.setSelectedPhotoIDs({"nowhere"});
    f.commands.perform(markAllInGroup);
    EXPECT_EQ(f.state.markedCount(), 2);
}

TEST(AppCommands, NextAndPreviousGroupStopAtTheEnds)
{
    Fixture f;
    f.state.addPhotos({library("a"), library("b"), library("c"), library("d")});
    f.state.setGroups({test::group("g1", {"a", "b"}), test::group("g2", {"c", "d"})});
    // Stepping to a group selects all of its photos, so the selection also tells the next step
    // which group is current.
    const PhotoIDSet first{"a", "b"};
    const PhotoIDSet second{"c", "d"};

    f.commands.perform(nextGroup);
    EXPECT_EQ(f.state.selectedPhotoIDs(), first) << "nothing selected: the first group";
    f.commands.perform(nextGroup);
    EXPECT_EQ(f.state.selectedPhotoIDs(), second);
    f.commands.perform(nextGroup);
    EXPECT_EQ(f.state.selectedPhotoIDs(), second) << "stays on the last";
    f.commands.perform(previousGroup);
    EXPECT_EQ(f.state.selectedPhotoIDs(), first);
    f.commands.perform(previousGroup);
    EXPECT_EQ(f.state.selectedPhotoIDs(), first) << "stays on the first";
    // With nothing selected, stepping back lands on the first group as stepping forward does; it
    // does not wrap round to the last.
    f.state.setSelectedPhotoIDs({});
    f.commands.perform(previousGroup);
    EXPECT_EQ(f.state.selectedPhotoIDs(), first);
}

// A review on screen, as the results register one: it records what the commands asked of it.
struct RecordingReview final : ShownReview {
    // Without a value the review shows no group.
    std::optional<QString> group;
    // False stands for a view of two photos, where no single photo can be meant by Mark or
    // Lock/Unlock.
    bool onePhoto = true;
    QStringList calls;
    std::optional<QString> shownGroupID() const override { return group; }
    // Only records the request and leaves group as it is, so the test decides which group is
    // shown.
    void stepGroup(bool forward) override { calls.append(forward ? "next" : "previous"); }
    bool showsOnePhoto() const override { return onePhoto; }
    void toggleMarkOfShownPhoto() override { calls.append("mark"); }
    void toggleLockOfShownPhoto() override { calls.append("lock"); }
};

TEST(AppCommands, OnAShownReviewTheGroupAndMarkCommandsActOnWhatItShows)
{
    Fixture f;
    // x is in no group, so a selection of x can be told apart from anything the group commands
    // would select.
    f.state.addPhotos({library("a"), library("b"), library("c"), library("d"), library("x")});
    f.state.setGroups({test::group("g1", {"a", "b"}), test::group("g2", {"c", "d"})});
    f.state.setSelectedPhotoIDs({"x"});
    RecordingReview review;
    review.group = "g2";
    // The state is handed a pointer to a local object, so leave has to be called before review
    // goes out of scope.
    ShownReview::enter(f.state, &review);

    // Registered, but another screen is shown: the selection, as ever.
    f.state.setCurrentScreen(Screen::browser);
    f.commands.perform(nextGroup);
    // x is in no group, so stepping forward starts at the first one, g1, and not at the g2 that
    // the review names.
    EXPECT_EQ(f.state.selectedPhotoIDs(), (PhotoIDSet{"a", "b"}));
    EXPECT_TRUE(review.calls.isEmpty());

    f.state.setSelectedPhotoIDs({"x"});
    f.state.setCurrentScreen(Screen::results);
    for (AppCommand id : {nextGroup, previousGroup, mark, lockUnlock})
        EXPECT_TRUE(f.commands.perform(id));
    // The order of the calls matches the loop, and each command reached the review exactly once.
    EXPECT_EQ(review.calls, (QStringList{"next", "previous", "mark", "lock"}));
    // Unlike the four above, this command has no call on the review. It takes the group from
    // shownGroupID, here g2, and marks c and d in the state.
    f.commands.perform(markAllInGroup);
    EXPECT_EQ(f.state.markedCount(), 2);
    EXPECT_TRUE(f.state.photoWithID("c")->isMarked && f.state.photoWithID("d")->isMarked);
    EXPECT_EQ(f.state.selectedPhotoIDs(), PhotoIDSet{"x"}) << "the hidden selection stays";
    EXPECT_FALSE(f.state.photoWithID("x")->isMarked);

    // Two photos side by side: Mark and Lock/Unlock have none to act on.
    review.onePhoto = false;
    review.calls.clear();
    // Disabled although x is still selected: while a review is shown, the commands do not fall
    // back on a selection the user cannot see.
    EXPECT_FALSE(f.commands.evaluate(mark));
    EXPECT_FALSE(f.commands.perform(lockUnlock));
    EXPECT_TRUE(review.calls.isEmpty());

    // The review gone, the results move no hidden group.
    ShownReview::leave(f.state, &review);
    // The results screen is still current, so stepping would change a selection nobody sees. Mark
    // behaves differently and returns to the selected x.
    f.commands.perform(nextGroup);
    EXPECT_EQ(f.state.selectedPhotoIDs(), PhotoIDSet{"x"});
    EXPECT_TRUE(f.commands.evaluate(mark)) << "the selection again";
}

TEST(AppCommands, ComparingOverMarksAndUnmarkingAllAskFirstWithTheCount)
{
    // As with clearing, 0 agrees, while 1 and -1 both leave the marks and the comparison alone.
    for (int answer : {1, -1, 0}) {
        Fixture f(answer);
        f.state.addPhotos({library("a", true), library("b", true), library("c")});
        EXPECT_TRUE(f.commands.perform(compareDuplicateFiles));
        ASSERT_EQ(f.dialogs.questions.size(), 1);
        const QuestionRequest& question = f.dialogs.questions[0];
        // Only a and b are marked, so the question names 2 of the 3 photos.
        EXPECT_TRUE(question.text.startsWith("2 photos are marked")) << question.text.toStdString();
        EXPECT_EQ(question.buttons, (QStringList{"Compare", "Cancel"}));
        EXPECT_EQ(question.buttons.at(question.defaultButton), "Cancel");
        EXPECT_TRUE(question.destructive);
        EXPECT_EQ(f.state.isComparing(), answer == 0) << answer;

        // Ends the comparison that answer 0 started, so that Unmark All is tried from the same
        // idle state in each round.
        f.state.stopComparison();
        // Agreed, the marks the question named are gone; marked again, Unmark All asks too.
        EXPECT_EQ(f.state.markedCount(), answer == 0 ? 0 : 2) << answer;
        if (answer == 0) {
            // Agreeing to compare removed both marks, and Unmark All needs marks before it has
            // anything to ask about.
            f.state.toggleMark("a");
            f.state.toggleMark("b");
        }
        EXPECT_TRUE(f.commands.perform(unmarkAll));
        ASSERT_EQ(f.dialogs.questions.size(), 2);
        EXPECT_EQ(f.dialogs.questions[1].buttons, (QStringList{"Unmark All", "Cancel"}));
        // With answer 0 the two renewed marks are gone again; otherwise the original two have
        // survived both questions.
        EXPECT_EQ(f.state.markedCount(), answer == 0 ? 0 : 2) << answer;
    }
    // Nothing marked: nothing asked.
    Fixture quiet(1);
    quiet.state.addPhotos({library("a"), library("b")});
    // The scripted answer is Cancel, so a question would have stopped the comparison. That it
    // starts shows none was asked.
    quiet.commands.perform(compareDuplicateFiles);
    EXPECT_TRUE(quiet.dialogs.questions.isEmpty());
    EXPECT_TRUE(quiet.state.isComparing());
    quiet.state.stopComparison();
}

TEST(AppCommands, OrganizeItemsSetThePendingSystemAndOpenTheOrganizer)
{
    Fixture f;
    f.commands.perform(organizeEventBased);
    EXPECT_EQ(f.state.pendingOrganizeSystem(), OrganizationSystem::eventBased);
    EXPECT_EQ(f.state.currentScreen(), Screen::organize);
    f.commands.perform(organizeFlat);
    EXPECT_EQ(f.state.pendingOrganizeSystem(), OrganizationSystem::flatChronological);
    // Has to follow a command that set a system: the pending flatChronological must be cleared
    // here, not merely never set.
    f.commands.perform(organizeFolder);
    EXPECT_EQ(f.state.pendingOrganizeSystem(), std::nullopt) << "the wizard keeps its own";
    f.commands.perform(organizationHistory);
    EXPECT_EQ(f.state.currentScreen(), Screen::organizeHistory);
    f.commands.perform(comparisonSettings);
    EXPECT_EQ(f.state.currentScreen(), Screen::settings);
}

TEST(AppCommands, GridAndListViewChooseTheBrowsersModeThereAndTheResultsModeElsewhere)
{
    Fixture f;
    f.state.setCurrentScreen(Screen::browser);
    // Each step checks both modes or the one that could have moved, so a command that changed the
    // wrong screen's mode would show up. For the results, list means oneByOne and grid means
    // allInOne.
    ASSERT_TRUE(f.commands.perform(listView));
    EXPECT_EQ(f.state.browserViewMode(), BrowserViewMode::list);
    EXPECT_EQ(f.state.resultViewMode(), ResultViewMode::allInOne);
    ASSERT_TRUE(f.commands.perform(gridView));
    EXPECT_EQ(f.state.browserViewMode(), BrowserViewMode::grid);

    f.state.setCurrentScreen(Screen::results);
    ASSERT_TRUE(f.commands.perform(listView));
    EXPECT_EQ(f.state.resultViewMode(), ResultViewMode::oneByOne);
    EXPECT_EQ(f.state.browserViewMode(), BrowserViewMode::grid);
    ASSERT_TRUE(f.commands.perform(gridView));
    EXPECT_EQ(f.state.resultViewMode(), ResultViewMode::allInOne);
}

TEST(AppCommands, ToggleMediaBrowserShowsTheBrowserAndReturnsWhereItCameFrom)
{
    Fixture f;
    // Two different origins show that the second toggle returns to a remembered screen and not to
    // a fixed one.
    for (const Screen from : {Screen::markedPhotos, Screen::dashboard}) {
        SCOPED_TRACE(toRaw(from).toStdString());
        f.state.setCurrentScreen(from);
        // The flag is compared with its value at the start of the round, so the test does not
        // depend on its default.
        const bool flag = f.state.showMediaBrowser();
        ASSERT_TRUE(f.commands.perform(toggleMediaBrowser));
        EXPECT_EQ(f.state.currentScreen(), Screen::browser);
        EXPECT_NE(f.state.showMediaBrowser(), flag);
        ASSERT_TRUE(f.commands.perform(toggleMediaBrowser));
        EXPECT_EQ(f.state.currentScreen(), from);
        EXPECT_EQ(f.state.showMediaBrowser(), flag);
    }
    // Opened some other way, the browser is left for the dashboard.
    f.state.setCurrentScreen(Screen::browser);
    // The browser was set directly here, so the toggle has no screen of origin to return to.
    ASSERT_TRUE(f.commands.perform(toggleMediaBrowser));
    EXPECT_EQ(f.state.currentScreen(), Screen::dashboard);
}

TEST(AppCommands, AddFromFolderAsksForFilesOrFoldersAndStaysOnTheScreen)
{
    const QString folder = QDir::homePath() + "/Pictures/menu";
    // The import reads real files, so two JPEGs are written, each from its own pattern number.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(test::writeJpeg(folder + QStringLiteral("/IMG_%1.jpg").arg(i),
                                    test::patternImage(200, 150, i)));
    Fixture f(-1, {folder});
    QStringList phases;
    // Phases are collected as they change, because they can no longer be read from the state once
    // the import is over.
    QObject::connect(&f.state, &AppState::scanPhaseChanged, &f.state,
                     [&] { phases.append(f.state.scanPhase()); });
    QSignalSpy finished(&f.imports, &ImportRoutine::importFinished);
    EXPECT_TRUE(f.commands.perform(addFromFolder));
    ASSERT_EQ(f.dialogs.folderRequests.size(), 1);
    EXPECT_EQ(f.dialogs.folderRequests[0].message, "Select folders or image files to add");
    EXPECT_EQ(f.dialogs.folderRequests[0].prompt, "Add");
    EXPECT_TRUE(f.dialogs.folderRequests[0].canChooseFiles);
    // perform returns before the import has finished. qWaitFor tests its condition before waiting,
    // so it also succeeds if the signal has already arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 20'000));
    EXPECT_EQ(f.state.photos().size(), 2);
    EXPECT_FALSE(f.state.isScanning());
    EXPECT_EQ(f.state.currentScreen(), Screen::dashboard);
    EXPECT_EQ(phases.first(), "Discovering files…");
    // Only the first phase and the presence of this one are checked, so further phases in between
    // do not break the test.
    EXPECT_TRUE(phases.contains("Scanning photos…"));
}

TEST(AppCommands, RestoreLastSessionRunsEvenOverAListAndResetsItsState)
{
    Fixture f;
    f.state.addPhotos({file("a")});
    ASSERT_TRUE(writeFileAtomically(SessionManager::sessionFilePath(), "{}"));
    QList<bool> restoring;
    // The flag is back to false at the end, so only a record of its changes can show that a
    // restore ran at all.
    QObject::connect(&f.state, &AppState::isRestoringSessionChanged, &f.state,
                     [&] { restoring.append(f.state.isRestoringSession()); });
    ASSERT_TRUE(f.commands.perform(restoreLastSession));
    // Two entries mean that the flag went up and came down again; waiting for one would stop while
    // the restore is still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return restoring.size() == 2; }, 20'000));
    EXPECT_EQ(restoring, (QList<bool>{true, false}));
    EXPECT_EQ(f.state.photos().size(), 1) << "a list that is not empty is kept";
    EXPECT_TRUE(f.state.scanPhase().isEmpty());
}

} // namespace
} // namespace orvanta
