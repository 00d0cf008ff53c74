/*
 * Checks the organise wizard's option, preview, progress and completion steps, both through their
 * static text helpers and through live views. Most view tests build a WizardFixture and a view
 * over its state, then drive controls and read the state, or change the state and read the
 * widgets. The fixture's engine and dialogs record what they are asked, so a test sends progress,
 * ends runs and picks answers itself. Results that may arrive later are awaited with waitUntil()
 * before they are checked. Tests that change the process-wide locale or link opener put it back
 * before they end.
 */
#include "state/app_state.h"
#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/date_text.h"
#include "ui/kit/desktop_launch.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/text_label.h"
#include "ui/organizer/organize_complete_view.h"
#include "ui/organizer/organize_options_view.h"
#include "ui/organizer/organize_preview_view.h"
#include "ui/organizer/organize_progress_view.h"
#include "ui/organizer/organize_view.h"
#include "ui/organizer/plan_preview_model.h"
#include "ui/organizer/scan_progress_view.h"
#include "ui/organizer/segmented_control.h"
#include "ui/organizer/step_indicator.h"
#include "wizard_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Step = OrganizeStep;
using Mode = PreviewFilterMode;

// Passed to the step views and to the badge helpers, so expected colours can be compared with the
// same value.
const QColor kTheme = organizeThemeColor();

// Makes a move whose file has an original EXIF date. Tests that need an undated file reset that
// date afterwards. An empty `folder` leaves the file without any destination folder.
PlannedMove moveOf(const QString& source, const QString& folder, const QString& name)
{
    PlannedMove move;
    move.id = QUuid::createUuid();
    move.sourceURL = QUrl::fromLocalFile(source);
    move.destinationPath = folder;
    move.newFilename = name;
    move.analysis = test::sampleFile(source);
    move.analysis.exifDateTimeOriginal = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    return move;
}

// Four moves: a dated one, one without any date, one only with a modification date, and a
// duplicate without a date; two conflicts naming the same file; one duplicate group.
OrganizationPlan samplePlan()
{
    OrganizationPlan plan;
    plan.moves = {moveOf("/photos/a.jpg", "2024/05", "a.jpg"), moveOf("/photos/b.jpg", "", "b.jpg"),
                  moveOf("/photos/c.jpg", "2024", "c.jpg"),
                  moveOf("/photos/d.jpg", "2024/05", "d.jpg")};
    plan.moves[1].analysis.exifDateTimeOriginal.reset();
    plan.moves[2].analysis.exifDateTimeOriginal.reset();
    // This date keeps c.jpg out of the "no date" filter although its EXIF date is gone; b.jpg and
    // d.jpg have no such date set and are listed there.
    plan.moves[2].analysis.fileSystemModificationDate = QDateTime::currentDateTimeUtc();
    plan.moves[3].analysis.exifDateTimeOriginal.reset();
    plan.moves[3].analysis.isDuplicate = true;
    plan.foldersToCreate = {"2024", "2024/05"};
    // The second URL belongs to no move in the plan. Together with the second conflict, which
    // names c.jpg again, it shows that the conflicts filter lists only real moves and each of them
    // once.
    const QList<QUrl> both{plan.moves[2].sourceURL, QUrl::fromLocalFile("/photos/nowhere.jpg")};
    plan.conflicts = {
        {QUuid::createUuid(), "x", both, ConflictResolution::addSuffix},
        {QUuid::createUuid(), "y", {plan.moves[2].sourceURL}, ConflictResolution::addSuffix}};
    // One group keeps one file and removes two. The difference matters below: the badge counts
    // groups, the confirmation counts copies.
    plan.duplicatesToRemove = {
        {QUuid::createUuid(),
         QUrl::fromLocalFile("/photos/keep.jpg"),
         {QUrl::fromLocalFile("/photos/x/keep.jpg"), QUrl::fromLocalFile("/photos/y/keep.jpg")},
         2'000'000}};
    return plan;
}

// Keeps the list's order, so comparing the result checks the order of the moves as well as which
// ones are there.
QStringList names(const QList<PlannedMove>& moves)
{
    QStringList out;
    for (const PlannedMove& move : moves)
        out.append(move.sourceURL.fileName());
    return out;
}

// ---- Options ----

TEST(OrganizeOptionsTest, LabelsAndExplanations)
{
    EXPECT_EQ(OrganizeOptionsView::sequenceDigitsLabel(4), "Sequence digits: 4");
    EXPECT_EQ(OrganizeOptionsView::timeGapLabel(0.5), "Time gap: 0.5 hours");
    // One decimal is shown even for whole hours, so 2 reads "2.0".
    EXPECT_EQ(OrganizeOptionsView::timeGapLabel(2), "Time gap: 2.0 hours");
    EXPECT_EQ(OrganizeOptionsView::locationGapLabel(100), "Location gap: 100m");
    // Metres are cut, not rounded: 499.9 reads 499.
    EXPECT_EQ(OrganizeOptionsView::locationGapLabel(499.9), "Location gap: 499m");
    EXPECT_EQ(
        OrganizeOptionsView::operationModeExplanation(OrganizationConfig::OperationMode::move),
        "Moves files to the destination. Faster but originals are relocated.");
    EXPECT_EQ(OrganizeOptionsView::noDateExplanation(NoDateStrategy::moveToNoDateFolder),
              "Files without dates go into a special folder.");
    // The C locale, whatever the user's.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(OrganizeOptionsView::timeGapLabel(1.5), "Time gap: 1.5 hours");
    // The default locale is shared by the whole process, so leaving German set would reach the
    // tests that run after this one.
    QLocale::setDefault(QLocale::c());
}

TEST(OrganizeOptionsTest, SectionsPerSystem)
{
    test::WizardFixture wizard;
    OrganizeOptionsView view(wizard.state, {}, kTheme);
    // The expected order is the common sections, then "Event Detection" for the two systems that
    // use it, then the tail, and "Custom Template" at the very end.
    const QStringList common{"File Naming", "Behavior", "Files Without EXIF Date"};
    const QStringList tail{"After Organization", "Conflict Resolution"};
    struct Case {
        OrganizationSystem system;
        QStringList sections;
    };
    // One view serves all the cases, so this also checks that sections are taken away again when
    // the system changes, and that setConfig() updates the view before it returns.
    for (const Case& c :
         {Case{OrganizationSystem::chronological, common + QStringList{"Event Detection"} + tail},
          Case{OrganizationSystem::eventBased, common + QStringList{"Event Detection"} + tail},
          Case{OrganizationSystem::cameraFirst, common + tail},
          Case{OrganizationSystem::flatChronological, common + tail},
          Case{OrganizationSystem::custom, common + tail + QStringList{"Custom Template"}}}) {
        OrganizationConfig config = wizard.state.config();
        config.system = c.system;
        wizard.state.setConfig(config);
        EXPECT_EQ(view.sectionTitles(), c.sections) << toRaw(c.system).toStdString();
    }
}

TEST(OrganizeOptionsTest, ControlsWriteTheSettingsWithinTheirBounds)
{
    test::WizardFixture wizard;
    OrganizeOptionsView view(wizard.state, {}, kTheme);
    EXPECT_EQ(view.sequenceDigitsText()->text(), "Sequence digits: 4");
    // Values outside the range are brought to its nearest end and written to the config: 9 becomes
    // 5 and 1 becomes 3.
    view.sequenceDigits()->setValue(9);
    EXPECT_EQ(wizard.state.config().sequenceDigits, 5);
    view.sequenceDigits()->setValue(1);
    EXPECT_EQ(wizard.state.config().sequenceDigits, 3);

    // The slider counts half hours: position 5 means 2.5 hours. Positions beyond the ends stop at
    // 0.5 and 8 hours.
    view.timeGapSlider()->setValue(0);
    EXPECT_EQ(wizard.state.config().eventTimeGapHours, 0.5);
    EXPECT_EQ(view.timeGapText()->text(), "Time gap: 0.5 hours");
    view.timeGapSlider()->setValue(100);
    EXPECT_EQ(wizard.state.config().eventTimeGapHours, 8.0);
    view.timeGapSlider()->setValue(5);
    EXPECT_EQ(wizard.state.config().eventTimeGapHours, 2.5);

    view.locationGapSlider()->setValue(0);
    EXPECT_EQ(wizard.state.config().eventLocationGapMeters, 100.0);
    EXPECT_EQ(view.locationGapText()->text(), "Location gap: 100m");
    // Far past the end, the slider stops where the setting is 5,000 metres, as position 0 above
    // stopped at 100.
    view.locationGapSlider()->setValue(999);
    EXPECT_EQ(wizard.state.config().eventLocationGapMeters, 5000.0);

    // Emits the signal that a user's pick would send; QComboBox does not send it for
    // setCurrentIndex(). Emitting it does not move the menu's own index, so the checks look at the
    // config and the note.
    view.operationModeMenu()->activated(1);
    EXPECT_EQ(wizard.state.config().operationMode, OrganizationConfig::OperationMode::move);
    EXPECT_EQ(view.operationModeNote()->text(),
              "Moves files to the destination. Faster but originals are relocated.");
    view.strategyMenu()->activated(0);
    EXPECT_EQ(wizard.state.config().noDateStrategy, NoDateStrategy::useFileSystemDate);
    EXPECT_EQ(view.strategyNote()->text(), "Fast but may be inaccurate after copying.");
    view.conflictMenu()->activated(1);
    EXPECT_EQ(wizard.state.config().conflictResolution, ConflictResolution::skip);

    // A reset shows the defaults again.
    wizard.state.resetWizard();
    // The controls must follow the state back as well as write to it, or they would go on showing
    // 3 digits and the far end of the slider after a reset.
    EXPECT_EQ(view.sequenceDigits()->value(), 4);
    EXPECT_EQ(view.locationGapSlider()->value(), 5);
    EXPECT_EQ(view.operationModeMenu()->currentIndex(), 0);
}

TEST(OrganizeOptionsTest, LiveExampleFollowsTheSettings)
{
    test::WizardFixture wizard;
    OrganizeOptionsView view(wizard.state, {}, kTheme);
    // The view is never shown in this test, so isVisible() would be false for every child.
    // isHidden() tells whether the panel itself was hidden.
    EXPECT_TRUE(view.examplePanel()->isHidden());
    const QUrl source = QUrl::fromLocalFile("/photos");
    FileAnalysis file = test::sampleFile("/photos/IMG_0001.JPG");
    file.exifDateTimeOriginal = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6), Qt::UTC);
    file.cameraMake = "Canon";
    file.cameraModel = "EOS R5";
    wizard.scanned(source, buildScanResult(source, {file}, {}, {}, {}, {}));
    ASSERT_FALSE(view.examplePanel()->isHidden());
    const QString withTime = view.exampleText()->text();
    // The text must equal what the static helper returns for the same config and scan. The
    // helper's result is dereferenced, so it has to hold a name here; the scanned file provides
    // one.
    EXPECT_EQ(withTime, *OrganizeOptionsView::exampleFilename(wizard.state.config(),
                                                              wizard.state.scanResult().get()));
    // The scanned file ends in ".JPG", so this also shows that the extension is written in lower
    // case.
    EXPECT_TRUE(withTime.endsWith(".jpg")) << withTime.toStdString();
    // The click turns the time off, first in the config and then in the example, without another
    // scan.
    view.includeTimeSwitch()->click();
    EXPECT_FALSE(wizard.state.config().includeTimeInFilename);
    EXPECT_NE(view.exampleText()->text(), withTime);

    // An empty scan shows no example.
    wizard.state.setSourceFolder(QUrl::fromLocalFile("/empty"));
    wizard.scanned(QUrl::fromLocalFile("/empty"),
                   buildScanResult(QUrl::fromLocalFile("/empty"), {}, {}, {}, {}, {}));
    EXPECT_TRUE(view.examplePanel()->isHidden());
}

// ---- Preview ----

TEST(OrganizePreviewTest, FiltersBadgesAndCounts)
{
    test::WizardFixture wizard;
    OrganizePreviewView view(wizard.state, {}, kTheme);
    EXPECT_FALSE(view.showsPlan());
    // A null plan is allowed and gives an empty list.
    EXPECT_EQ(filteredMoves(nullptr, Mode::all).size(), 0);

    const OrganizationPlan plan = samplePlan();
    wizard.previewed(plan);
    ASSERT_TRUE(view.showsPlan());
    struct Case {
        Mode mode;
        QStringList listed;
    };
    // "Duplicates" lists no moves even though d.jpg is marked as one, because that mode shows the
    // plan's removal groups instead.
    for (const Case& c :
         {Case{Mode::all, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}}, Case{Mode::conflicts, {"c.jpg"}},
          Case{Mode::duplicates, {}}, Case{Mode::noDate, {"b.jpg", "d.jpg"}}}) {
        // The segments are selected by the enum's numeric value, so the order of PreviewFilterMode
        // and that of the control must stay the same.
        view.filterControl()->select(int(c.mode));
        EXPECT_EQ(view.filterMode(), c.mode);
        EXPECT_EQ(names(view.filteredMoves()), c.listed) << toRaw(c.mode).toStdString();
        // The free function must agree with what the view lists for the same plan.
        EXPECT_EQ(names(filteredMoves(&plan, c.mode)), c.listed);
    }
    // Under "Duplicates" the list holds the groups.
    view.filterControl()->select(int(Mode::duplicates));
    EXPECT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(view.model()->data(view.model()->index(0)).toString(), "Keep: keep.jpg");
    // Copies of one name are told apart by their folders below the source.
    const PlannedDuplicateRemoval* group = view.model()->groupAt(0);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(view.model()->duplicatePath(group->removing[0]), "x/keep.jpg");
    EXPECT_EQ(view.model()->duplicatePath(group->removing[1]), "y/keep.jpg");
    // A file outside the source folder has no relative path, so its full path is shown.
    EXPECT_EQ(view.model()->duplicatePath(QUrl::fromLocalFile("/elsewhere/keep.jpg")),
              "/elsewhere/keep.jpg");
    // A row grows by one line and its spacing for each removed copy, so two copies add exactly two
    // of both to the height of an empty group.
    EXPECT_EQ(
        PlanPreviewDelegate::groupRowHeight(2),
        PlanPreviewDelegate::groupRowHeight(0) +
            2 * (PlanPreviewDelegate::kGroupLineHeight + PlanPreviewDelegate::kGroupLineSpacing));

    const QList<OrganizePreviewView::Badge> badges = OrganizePreviewView::statBadges(plan);
    ASSERT_EQ(badges.size(), 4);
    EXPECT_EQ(badges[0], (OrganizePreviewView::Badge{"doc", "4 files"}));
    EXPECT_EQ(badges[1], (OrganizePreviewView::Badge{"folder", "2 folders"}));
    EXPECT_EQ(badges[2], (OrganizePreviewView::Badge{"minus.circle", "1 duplicates"}));
    EXPECT_EQ(badges[3].symbol, "arrow.down.circle");
    // Only the start is checked, which leaves the wording of the size free.
    EXPECT_TRUE(badges[3].text.startsWith("Save "));

    OrganizationPlan bare;
    bare.moves = {plan.moves[0]};
    bare.foldersToCreate = {"2024"};
    // This group frees 0 bytes, so the fourth badge is left out while the duplicates badge stays.
    bare.duplicatesToRemove = {{QUuid::createUuid(), {}, {}, 0}};
    EXPECT_EQ(OrganizePreviewView::statBadges(bare).size(), 3); // no "Save 0 bytes"
    EXPECT_EQ(OrganizePreviewView::statBadges(bare)[0].text, "1 files");
    // The sample plan has no warnings, so the band takes no room.
    EXPECT_TRUE(view.warningsBand()->isHidden());
}

TEST(OrganizePreviewTest, RowStatusDateSourcesAndPath)
{
    const OrganizationPlan plan = samplePlan();
    EXPECT_EQ(moveRowStatus(plan.moves[0], kTheme).symbol, "checkmark.circle.fill");
    EXPECT_EQ(moveRowStatus(plan.moves[1], kTheme).symbol, "questionmark.circle.fill");
    // d.jpg is both undated and a duplicate, and the duplicate's mark wins over the question mark.
    EXPECT_EQ(moveRowStatus(plan.moves[3], kTheme).symbol, "minus.circle.fill"); // duplicate first
    EXPECT_EQ(moveRowStatus(plan.moves[3], kTheme).color, Theme::systemOrange());
    // A copy of the dated first move, changed only in being left out, so the different symbol can
    // come from nothing else.
    PlannedMove excluded = plan.moves[0];
    excluded.isIncluded = false;
    EXPECT_EQ(moveRowStatus(excluded, kTheme).symbol, "xmark.circle");

    using S = FileAnalysis::DateSource;
    struct Case {
        S source;
        const char* text;
        QColor color;
    };
    // The colour tells how the date was found: the theme colour for the original and created EXIF
    // dates, yellow for dates from the file system, orange for dates read out of names.
    for (const Case& c : {Case{S::exifOriginal, "EXIF Original", kTheme},
                          Case{S::exifCreate, "EXIF Created", kTheme},
                          Case{S::exifModify, "EXIF Modified", rgb(0.5, 0.5, 0.95)},
                          Case{S::fileSystemCreation, "File Created", Theme::systemYellow()},
                          Case{S::fileSystemModification, "File Modified", Theme::systemYellow()},
                          Case{S::parsedFromFilename, "From Filename", Theme::systemOrange()},
                          Case{S::parsedFromFolder, "From Folder Name", Theme::systemOrange()},
                          Case{S::none, "No Date", rgb(0.9, 0.4, 0.45)}}) {
        const DateSourceBadge badge = dateSourceBadge(c.source, kTheme);
        EXPECT_EQ(badge.text, c.text);
        EXPECT_EQ(badge.color, c.color) << c.text;
    }

    using P = PathComponent;
    EXPECT_EQ(pathComponents("b.jpg"), (QList<P>{P{"b.jpg", true}}));
    EXPECT_EQ(pathComponents("2024/05/a.jpg"),
              (QList<P>{P{"2024", false}, P{"05", false}, P{"a.jpg", true}}));
    // An empty part between two slashes is kept, so "a//b.jpg" gives three components. The last
    // one alone is flagged as the file name.
    EXPECT_EQ(pathComponents("a//b.jpg"),
              (QList<P>{P{"a", false}, P{"", false}, P{"b.jpg", true}}));
}

TEST(OrganizePreviewTest, IncludedCountAndConfirmation)
{
    test::WizardFixture wizard;
    bool executed = false;
    OrganizePreviewView view(wizard.state, {.onExecute = [&] { executed = true; }}, kTheme);
    OrganizationPlan plan = samplePlan();
    // Without d.jpg and the duplicate group, three moves remain and the question has no sentence
    // about the Trash.
    plan.moves.removeLast();
    plan.duplicatesToRemove.clear();
    for (PlannedMove& move : plan.moves)
        move.isIncluded = false;
    wizard.previewed(plan);
    EXPECT_EQ(view.includedLabel()->text(), "0 of 3 files included");

    // An answer is the index of the button in the request's list: 0 is "Cancel" and 1 is
    // "Execute".
    wizard.dialogs.answer = 0; // "Cancel"
    view.primaryButton()->click();
    ASSERT_EQ(wizard.dialogs.questions.size(), 1);
    EXPECT_EQ(wizard.dialogs.questions[0].title, "Confirm Organization");
    // The count covers included moves only, so with all three left out it says 0. The question is
    // still asked.
    EXPECT_EQ(wizard.dialogs.questions[0].text,
              "This will copy 0 files. A rollback manifest will be saved so you can undo this "
              "operation.");
    EXPECT_EQ(wizard.dialogs.questions[0].buttons, (QStringList{"Cancel", "Execute"}));
    EXPECT_FALSE(executed);
    wizard.dialogs.answer = 1;
    view.primaryButton()->click();
    EXPECT_TRUE(executed);

    // Moving, with duplicates to trash: the message says the undo cannot bring those back.
    OrganizationPlan moving = samplePlan();
    moving.config.operationMode = OrganizationConfig::OperationMode::move;
    // The index supplies the counts for the message: 4 included moves, and 2 copies from the
    // single group, since the kept file does not count.
    const PlanPreviewIndex index = PlanPreviewIndex::build(moving);
    EXPECT_EQ(OrganizePreviewView::confirmationMessage(moving, index),
              "This will move 4 files. A rollback manifest will be saved so you can undo this "
              "operation. 2 duplicate copies will be moved to the Trash; undo does not restore "
              "them.");
}

TEST(OrganizePreviewTest, WarningsBandIsCapped)
{
    test::WizardFixture wizard;
    OrganizePreviewView view(wizard.state, {}, kTheme);
    view.resize(1000, 700);
    // The band's height is measured below, so the view needs a real size and must be shown for its
    // layout to run.
    view.show();
    OrganizationPlan plan = samplePlan();
    for (int i = 0; i < 40; ++i)
        plan.warnings.append(
            {QUuid::createUuid(), QStringLiteral("Warning %1").arg(i), WarningSeverity(i % 3)});
    wizard.previewed(plan);
    EXPECT_FALSE(view.warningsBand()->isHidden());
    EXPECT_EQ(view.warningsList()->model()->rowCount(), 40);
    QApplication::processEvents(); // the layout settles
    // Forty rows must not push the file list out of the window: the list holds them all while the
    // band stays below this height.
    EXPECT_LT(view.warningsBand()->height(), 140);
}

// ---- Progress ----

TEST(OrganizeProgressTest, FractionAndFigures)
{
    // Progress is measured in files, not bytes: 3 of 12 gives 0.25 although 999 of 1,000 bytes are
    // done.
    EXPECT_EQ(OrganizeProgressView::fraction({3, 12, "x", 999, 1000}), 0.25);
    // A run without files gives 0 and does not divide by zero.
    EXPECT_EQ(OrganizeProgressView::fraction({0, 0, "", 0, 0}), 0.0);
    EXPECT_EQ(OrganizeProgressView::filesText({1234, 5000, "", 0, 0}), "1234 / 5000");

    test::WizardFixture wizard;
    OrganizeProgressView view(wizard.state, {}, kTheme);
    EXPECT_TRUE(view.showsPreparing());
    wizard.previewed(samplePlan());
    wizard.state.executePlan();
    // The view shows "preparing" until the first report, which may come later than this call;
    // hence the wait below. The byte figures, 10 of 1,000, would give 0.01, so the 0.25 checked on
    // ring and bar can only come from the files.
    wizard.engine->executions[0]->progress({3, 12, "2024/05/IMG_0003.jpg", 10, 1000});
    ASSERT_TRUE(test::waitUntil([&] { return !view.showsPreparing(); }, 5000));
    EXPECT_EQ(view.ring()->progress(), 0.25);
    EXPECT_EQ(view.bar()->fraction(), 0.25);
    EXPECT_EQ(view.fileLine()->text(), "2024/05/IMG_0003.jpg");
    EXPECT_EQ(view.filesValue()->text(), "3 / 12");
    wizard.engine->finishExecution(0, ExecutionReport{});
}

TEST(OrganizeProgressTest, StopAsksThenShowsStopping)
{
    test::WizardFixture wizard;
    AppState appState;
    // The whole wizard view is needed here, not the progress view alone: it connects the button to
    // the stop question and has the step chips checked below.
    OrganizeView shown(wizard.state, appState);
    auto* view = static_cast<OrganizeProgressView*>(shown.screen(Step::execute));
    wizard.previewed(samplePlan());
    // Keeps the engine from ending the run as soon as it is told to stop, so the state in between
    // can be checked. The test ends the run itself with finishExecution().
    wizard.engine->finishOnStop = false;
    wizard.state.executePlan();

    wizard.dialogs.answer = 0; // "Continue"
    view->cancelButton()->click();
    ASSERT_EQ(wizard.dialogs.questions.size(), 1);
    EXPECT_EQ(wizard.dialogs.questions[0].title, "Cancel Organization?");
    EXPECT_EQ(wizard.dialogs.questions[0].buttons, (QStringList{"Continue", "Stop"}));
    EXPECT_FALSE(wizard.state.isStoppingExecution());

    wizard.dialogs.answer = 1; // "Stop"
    view->cancelButton()->click();
    EXPECT_TRUE(wizard.state.isStoppingExecution());
    EXPECT_FALSE(view->stoppingText()->isHidden());
    EXPECT_FALSE(view->cancelButton()->isEnabled());
    // Going back to the preview is blocked while the run is still stopping, and allowed again once
    // it has ended.
    EXPECT_FALSE(shown.indicator()->chip(Step::preview)->isEnabled());
    view->cancelButton()->click(); // disabled: nothing more is asked
    EXPECT_EQ(wizard.dialogs.questions.size(), 2);

    ExecutionReport report;
    report.cancelled = true;
    wizard.engine->finishExecution(0, report);
    ASSERT_TRUE(test::waitUntil([&] { return !wizard.state.isExecuting(); }, 5000));
    // A stopped run also leads to the last step, where its result is shown.
    EXPECT_EQ(wizard.state.currentStep(), Step::done);
    EXPECT_TRUE(shown.indicator()->chip(Step::preview)->isEnabled());
}

// ---- Completion ----

TEST(OrganizeCompleteTest, LinesTitlesAndNote)
{
    RollbackManifest manifest;
    manifest.system = OrganizationSystem::flatChronological;
    manifest.timestamp = QDateTime(QDate(2024, 3, 14), QTime(15, 7), Qt::UTC);
    for (int i = 0; i < 1234; ++i)
        manifest.moves.append(RollbackMove{});
    manifest.createdFolders = {QUrl(), QUrl()};
    using Line = OrganizeCompleteView::Line;
    const QList<Line> plain = OrganizeCompleteView::summaryLines(manifest, {});
    // With no duplicates and no failures their lines are left out, so four remain.
    ASSERT_EQ(plain.size(), 4);
    EXPECT_EQ(plain[0], (Line{"Files organized", "1234"}));
    EXPECT_EQ(plain[1], (Line{"Folders created", "2"}));
    EXPECT_EQ(plain[2], (Line{"System", "Flat Chronological"}));
    // Only the label is checked, because the time shown can depend on the machine's locale and
    // time zone.
    EXPECT_EQ(plain[3].label, "Completed");

    manifest.deletedDuplicates = {DeletedDuplicate{}};
    const QList<Line> failed = OrganizeCompleteView::summaryLines(manifest, {false, 3, true});
    // The optional lines come straight after the folders, so "System" no longer stands at index 2
    // as it did above.
    EXPECT_EQ(failed[2], (Line{"Duplicates removed", "1"}));
    EXPECT_EQ(failed[3], (Line{"Files failed", "3"}));

    EXPECT_EQ(OrganizeCompleteView::title({}), "Organization Complete");
    // Being stopped outranks having failures: with both, the title says "Stopped".
    EXPECT_EQ(OrganizeCompleteView::title({true, 2, true}), "Organization Stopped");
    EXPECT_EQ(OrganizeCompleteView::title({false, 2, true}), "Organization Finished with Errors");

    // Local time is used so that 15:07 stays 15:07 in any time zone.
    const QDateTime moment(QDate(2024, 3, 14), QTime(15, 7), Qt::LocalTime);
    EXPECT_EQ(mediumDateShortTimeText(moment, QLocale(QStringLiteral("en_US"))),
              "Mar 14, 2024, 3:07 PM")
        << mediumDateShortTimeText(moment, QLocale(QStringLiteral("en_US"))).toStdString();
    EXPECT_TRUE(mediumDateShortTimeText(moment, QLocale(QStringLiteral("de_DE")))
                    .startsWith("14. März 2024"));
}

TEST(OrganizeCompleteTest, ActionsAndHonestEnding)
{
    QTemporaryDir dir;
    test::WizardFixture wizard;
    QList<QUrl> opened;
    // The view only calls these callbacks, so the test connects them to the state itself.
    OrganizeCompleteView view(
        wizard.state,
        {.onNext = [&] { wizard.state.resetWizard(); },
         .onVerify = [&] { wizard.state.verifyIntegrity(); },
         .onDeleteEmpty = [&] { wizard.state.requestDeleteEmptySourceFolders(); }},
        kTheme);
    // Replaces the way links are opened, so nothing starts on the desktop and the URLs can be
    // checked. The opener refers to the local `opened`, so it must be taken out again before the
    // test returns.
    DesktopLaunch::setOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    wizard.previewed(samplePlan());
    wizard.state.setOrganizeInPlace(false);
    wizard.state.setDestinationFolder(QUrl::fromLocalFile(dir.path()));
    ExecutionReport report;
    report.cancelled = true;
    report.failedFiles = 2;
    // Without a saved manifest there is nothing to undo from, so the note about undoing must stay
    // hidden.
    report.saved = false;
    wizard.ran(report);
    ASSERT_EQ(wizard.state.currentStep(), Step::done);
    EXPECT_EQ(view.titleLabel()->text(), "Organization Stopped");
    EXPECT_TRUE(view.undoNote()->isHidden());
    EXPECT_FALSE(view.showLogButton()->isHidden());

    view.openButton()->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    wizard.state.setDestinationFolder(QUrl::fromLocalFile(dir.path() + "/gone"));
    view.openButton()->click(); // a missing folder opens nothing (the user is told)
    EXPECT_EQ(opened.size(), 1);
    DesktopLaunch::setOpener({});

    // The button only asks (the wizard's view shows the question); nothing goes before "Delete".
    view.deleteEmptyButton()->click();
    EXPECT_TRUE(wizard.state.showDeleteConfirmation());
    EXPECT_TRUE(wizard.engine->emptyFolderRemovals.isEmpty());
    // Only this answer starts the removal, which the engine records as a single request.
    wizard.state.answerDeleteConfirmation(true);
    EXPECT_EQ(wizard.engine->emptyFolderRemovals.size(), 1);

    view.verifyButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return wizard.state.showVerifySuccess(); }, 5000));
    // The report above was given no moves, so the check covers 0 files and still counts as a
    // success.
    EXPECT_EQ(wizard.state.verifyMessage(), "All 0 files verified successfully. No issues found.");

    // The button runs `onNext`, which resets the wizard: it returns to the first step and lets go
    // of the finished run's manifest.
    view.organizeAnotherButton()->click();
    EXPECT_EQ(wizard.state.currentStep(), Step::selectFolder);
    EXPECT_EQ(wizard.state.manifest(), nullptr);
}

} // namespace
} // namespace orvanta
