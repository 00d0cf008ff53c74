/*
 * Checks how the wizard moves between its steps up to the preview, and which scan results, plans
 * and settings it keeps on the way. The fake engine holds every scan and plan until the test
 * finishes it, so results can arrive late, out of order or after a reset. The tests share one
 * theme: the current step and the highest step reached are separate, and changing the source
 * folder drops whatever was derived from the earlier one. Tests that need several independent runs
 * build their own wizard instead of using the fixture's.
 */
#include "organizer/organize_wizard_state.h"

#include "organizer_records.h"
#include "state/app_state.h"
#include "support/fake_wizard_engine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::FakeWizardEngine;
using Step = OrganizeStep;

QUrl folder(const char* path)
{
    return QUrl::fromLocalFile(QString::fromLatin1(path));
}

// Builds a scan result from invented records, /IMG_0.JPG upwards under the source; no file has to
// exist. The count serves as a mark to tell results apart.
ScanResult resultOf(const QUrl& source, int files = 2)
{
    QList<FileAnalysis> records;
    for (int i = 0; i < files; ++i)
        records.append(
            test::analysisOf(source.toLocalFile() + QStringLiteral("/IMG_%1.JPG").arg(i)));
    return buildScanResult(source, records, {}, {}, {}, {});
}

// Returns nothing and simply gives up after 5 seconds, so the caller has to check the condition
// again afterwards.
void waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

class OrganizeWizardStateTest : public ::testing::Test {
protected:
    // The state takes ownership of the engine; the raw pointer is kept for steering it and is
    // declared first so that it is set before the state wraps it.
    OrganizeWizardStateTest()
        : engine(new FakeWizardEngine)
        , state(std::unique_ptr<OrganizeWizardEngine>(engine))
    {
    }

    // The wizard scanned `source` and shows the results.
    void scanned(const QUrl& source)
    {
        state.setSourceFolder(source);
        // Organizing in place is part of what this helper sets up, and the preview test relies on
        // it to see the plan turned into a move.
        state.setOrganizeInPlace(true);
        state.startScan();
        // The last index is the scan just started. The result is in the state when the call
        // returns, so the step is checked without waiting.
        engine->finishScan(engine->scans.size() - 1, resultOf(source));
        ASSERT_EQ(state.currentStep(), Step::results);
    }

    FakeWizardEngine* engine;
    OrganizeWizardState state;
};

// The valid raw values run from 0 to 7; the neighbours on both sides, -1 and 8, give no step
// instead of being clamped.
TEST_F(OrganizeWizardStateTest, StepsByRawValue)
{
    EXPECT_EQ(organizeStepFromRaw(0), Step::selectFolder);
    EXPECT_EQ(organizeStepFromRaw(7), Step::done);
    EXPECT_EQ(organizeStepFromRaw(8), std::nullopt);
    EXPECT_EQ(organizeStepFromRaw(-1), std::nullopt);
}

TEST_F(OrganizeWizardStateTest, ScanWithoutSourceDoesNothing)
{
    state.startScan();
    EXPECT_EQ(state.currentStep(), Step::selectFolder);
    EXPECT_TRUE(engine->scans.empty());
}

TEST_F(OrganizeWizardStateTest, SuccessfulScanStoresResultAndSystemTemplate)
{
    OrganizationConfig edited;
    edited.system = OrganizationSystem::custom;
    // A pattern that differs from the system's own, so the reset after the scan can be seen.
    edited.folderTemplate.pattern = QStringLiteral("{camera_make}/{event}");
    state.setConfig(edited);
    state.setSourceFolder(folder("/photos/a"));
    state.startScan();
    EXPECT_EQ(state.currentStep(), Step::scanning);
    // Entering the scanning step already counts as reaching it, before any result is there.
    EXPECT_EQ(state.highestCompletedStep(), Step::scanning);
    ASSERT_EQ(engine->scans.size(), 1u);
    EXPECT_EQ(engine->scans[0]->folder, folder("/photos/a"));
    // The engine still gets the edited template; it is put back only when the scan has succeeded.
    EXPECT_EQ(engine->scans[0]->config, edited);
    EXPECT_TRUE(state.isScanRunning());

    engine->finishScan(0, resultOf(folder("/photos/a"), 3));
    EXPECT_EQ(state.currentStep(), Step::results);
    EXPECT_EQ(state.highestCompletedStep(), Step::results);
    ASSERT_TRUE(state.scanResult());
    EXPECT_EQ(state.scanResult()->totalFileCount, 3);
    // A successful scan puts the system's own folder template back.
    EXPECT_EQ(state.config().folderTemplate.pattern, QStringLiteral("{year}/{year}-{month}"));
    EXPECT_FALSE(state.isScanRunning());
}

TEST_F(OrganizeWizardStateTest, ScanEndingsWithoutResult)
{
    // `error` is the message expected at the end, and its absence means that no error may be
    // shown: a cancelled scan ends silently, whoever stopped it.
    struct Case {
        const char* name;
        bool cancelFirst;
        OrganizeWizardEngine::ScanOutcome outcome;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"cancelled by the user", true, std::unexpected(Cancellation{}), std::nullopt},
        {"stopped by the engine", false, std::unexpected(Cancellation{}), std::nullopt},
        {"folder not accessible", false,
         std::unexpected(OrganizationError::folderNotAccessible(folder("/photos/gone"))),
         QStringLiteral("Cannot access folder: /photos/gone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* fake = new FakeWizardEngine;
        // A fresh wizard for each case, so neither an error nor a reached step carries over.
        OrganizeWizardState wizard{std::unique_ptr<OrganizeWizardEngine>(fake)};
        wizard.setSourceFolder(folder("/photos/gone"));
        wizard.startScan();
        if (c.cancelFirst) {
            // The wizard goes back at once, without waiting for the engine to confirm; the outcome
            // arriving afterwards must change nothing more.
            wizard.cancelScan();
            EXPECT_TRUE(fake->scans[0]->stop.stop_requested());
            EXPECT_EQ(wizard.currentStep(), Step::selectFolder);
            EXPECT_FALSE(wizard.isScanRunning());
        }
        fake->finishScan(0, c.outcome);
        EXPECT_EQ(wizard.currentStep(), Step::selectFolder);
        // The current step falls back, but the highest reached one stays at scanning.
        EXPECT_EQ(wizard.highestCompletedStep(), Step::scanning);
        EXPECT_EQ(wizard.showError(), c.error.has_value());
        EXPECT_EQ(wizard.errorMessage(), c.error);
        EXPECT_FALSE(wizard.scanResult());
        wizard.dismissError();
        EXPECT_FALSE(wizard.showError());
    }
}

// Cancelling only asks the engine to stop. The source is unchanged, so a result that was finished
// anyway is still valid and is taken, unlike one for an earlier folder.
TEST_F(OrganizeWizardStateTest, ResultArrivingAfterCancelIsShown)
{
    state.setSourceFolder(folder("/photos/a"));
    state.startScan();
    state.cancelScan();
    engine->finishScan(0, resultOf(folder("/photos/a")));
    EXPECT_EQ(state.currentStep(), Step::results);
}

TEST_F(OrganizeWizardStateTest, OnlyTheNewestReportIsShownAndTheLastBeforeTheResult)
{
    state.setSourceFolder(folder("/photos/a"));
    state.startScan();
    const auto& progress = engine->scans[0]->progress;
    QSignalSpy shown(&state, &OrganizeWizardState::scanProgressChanged);
    // All 500 reports come in without an event loop turn, so they collapse into one change signal
    // carrying the last, 500.
    for (int i = 1; i <= 500; ++i)
        progress(ScanProgress{ScanProgress::ScanPhase::readingMetadata, 500, i, {}, 0});
    waitFor([&] { return state.scanProgress().has_value(); });
    ASSERT_TRUE(state.scanProgress());
    EXPECT_EQ(state.scanProgress()->filesProcessed, 500);
    EXPECT_EQ(shown.count(), 1);

    // The engine's last report and its result arrive together: the report is shown first.
    progress(ScanProgress{ScanProgress::ScanPhase::complete, 500, 500, {}, 0});
    // Finished before the timer can run again. The phase checked below shows that the waiting
    // report is shown along with the result.
    engine->finishScan(0, resultOf(folder("/photos/a")));
    ASSERT_TRUE(state.scanProgress());
    EXPECT_EQ(state.scanProgress()->phase, ScanProgress::ScanPhase::complete);
}

// Scan A is held; the user goes back by the indicator, picks B and scans it. Whether A ends
// before or after B, the wizard shows B's result only.
TEST_F(OrganizeWizardStateTest, LateResultOfAnEarlierFolderIsDropped)
{
    // Both orders matter: A ending first must not end the wait for B, and A ending last must not
    // overwrite B's result. The counts, 5 for A and 7 for B, tell which one is shown.
    for (bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "A ends first" : "B ends first");
        auto* fake = new FakeWizardEngine;
        OrganizeWizardState wizard{std::unique_ptr<OrganizeWizardEngine>(fake)};
        wizard.setOrganizeInPlace(true);
        wizard.setSourceFolder(folder("/photos/a"));
        wizard.startScan();
        fake->scans[0]->progress(ScanProgress{ScanProgress::ScanPhase::discovering, 0, 0, {}, 0});
        wizard.selectStep(Step::selectFolder);
        wizard.setSourceFolder(folder("/photos/b"));
        // Changing the folder asks A to stop even before B's scan begins. The fake leaves A open
        // all the same, so its late result can still be delivered.
        EXPECT_TRUE(fake->scans[0]->stop.stop_requested());
        wizard.startScan();
        ASSERT_EQ(fake->scans.size(), 2u);
        if (aFirst) {
            fake->finishScan(0, resultOf(folder("/photos/a"), 5));
            EXPECT_EQ(wizard.currentStep(), Step::scanning);
            EXPECT_FALSE(wizard.scanResult());
            fake->finishScan(1, resultOf(folder("/photos/b"), 7));
        } else {
            fake->finishScan(1, resultOf(folder("/photos/b"), 7));
            fake->finishScan(0, resultOf(folder("/photos/a"), 5));
        }
        ASSERT_TRUE(wizard.scanResult());
        EXPECT_EQ(wizard.scanResult()->sourceURL, folder("/photos/b"));
        EXPECT_EQ(wizard.scanResult()->totalFileCount, 7);
        EXPECT_EQ(wizard.currentStep(), Step::results);
    }
}

// The folder stays the same here, so the new scan alone has to make the first one obsolete. A
// failure of that first scan is then dropped as well: no error, and the wizard keeps scanning.
TEST_F(OrganizeWizardStateTest, ANewScanStopsTheEarlierOne)
{
    state.setSourceFolder(folder("/photos/a"));
    state.startScan();
    state.selectStep(Step::selectFolder);
    state.startScan();
    EXPECT_TRUE(engine->scans[0]->stop.stop_requested());
    EXPECT_FALSE(engine->scans[1]->stop.stop_requested());
    engine->finishScan(0, std::unexpected(OrganizationError::folderNotAccessible(folder("/x"))));
    EXPECT_FALSE(state.showError());
    EXPECT_EQ(state.currentStep(), Step::scanning);
}

TEST_F(OrganizeWizardStateTest, NewSourceAfterPreviewDropsResultPlanAndLaterSteps)
{
    scanned(folder("/photos/a"));
    state.generatePreview();
    engine->finishPlan(0);
    ASSERT_EQ(state.currentStep(), Step::preview);
    ASSERT_TRUE(state.plan());
    state.selectStep(Step::selectFolder);
    // Going back by the indicator does not lower the highest reached step; only the change of
    // folder below does.
    EXPECT_EQ(state.highestCompletedStep(), Step::preview);

    state.setSourceFolder(folder("/photos/a")); // the same folder changes nothing
    EXPECT_EQ(state.highestCompletedStep(), Step::preview);
    state.setSourceFolder(folder("/photos/b"));
    EXPECT_EQ(state.highestCompletedStep(), Step::selectFolder);
    EXPECT_FALSE(state.scanResult());
    EXPECT_FALSE(state.plan());
    // The preview is no longer a reached step, so this click has no effect.
    state.selectStep(Step::preview);
    EXPECT_EQ(state.currentStep(), Step::selectFolder);
}

TEST_F(OrganizeWizardStateTest, PlanOfAnEarlierSourceIsDropped)
{
    scanned(folder("/photos/a"));
    state.goToStep(Step::configure);
    state.generatePreview();
    EXPECT_TRUE(state.isGeneratingPreview());
    state.selectStep(Step::selectFolder);
    state.setSourceFolder(folder("/photos/b"));
    // Cleared by the change of folder itself, while the engine is still working on the plan;
    // otherwise the wizard would look busy with a plan it is going to drop.
    EXPECT_FALSE(state.isGeneratingPreview());
    engine->finishPlan(0);
    EXPECT_FALSE(state.plan());
    EXPECT_EQ(state.currentStep(), Step::selectFolder);
}

TEST_F(OrganizeWizardStateTest, PreviewInPlaceIsPlannedAsMoveWithoutChangingTheSettings)
{
    state.generatePreview(); // no scan result: nothing
    EXPECT_TRUE(engine->plans.empty());
    scanned(folder("/photos/a"));
    state.goToStep(Step::configure);
    state.generatePreview();
    ASSERT_EQ(engine->plans.size(), 1u);
    // In-place organizing is planned as a move on a copy of the settings. The user's own choice,
    // copy by default, stays as it was, as the check on state.config() shows.
    EXPECT_EQ(engine->plans[0]->config.operationMode, OrganizationConfig::OperationMode::move);
    EXPECT_EQ(engine->plans[0]->scan, state.scanResult());
    EXPECT_EQ(state.config().operationMode, OrganizationConfig::OperationMode::copy);
    // The wizard waits on the configure step and moves to the preview only when the plan arrives.
    EXPECT_EQ(state.currentStep(), Step::configure);
    OrganizationPlan plan;
    plan.foldersToCreate = {QStringLiteral("2024")};
    engine->finishPlan(0, plan);
    EXPECT_FALSE(state.isGeneratingPreview());
    EXPECT_EQ(state.currentStep(), Step::preview);
    ASSERT_TRUE(state.plan());
    EXPECT_EQ(state.plan()->foldersToCreate, QStringList{QStringLiteral("2024")});

    // Back from the preview keeps the reached steps.
    state.goToStep(Step::configure);
    EXPECT_EQ(state.highestCompletedStep(), Step::preview);
}

TEST_F(OrganizeWizardStateTest, IndicatorClicksShowOnlyReachedSteps)
{
    scanned(folder("/photos/a"));
    // goToStep advances and raises the highest reached step to system, whereas selectStep moves
    // among reached steps only. The later click on configure, one beyond that, is therefore
    // ignored.
    state.goToStep(Step::system);
    state.selectStep(Step::scanning);
    EXPECT_EQ(state.currentStep(), Step::scanning);
    EXPECT_EQ(state.highestCompletedStep(), Step::system);
    EXPECT_TRUE(engine->scans.size() == 1); // nothing is re-run
    state.selectStep(Step::configure);
    EXPECT_EQ(state.currentStep(), Step::scanning);
}

TEST_F(OrganizeWizardStateTest, EffectiveDestination)
{
    const QUrl home = QUrl::fromLocalFile(QDir::homePath());
    struct Case {
        bool inPlace;
        std::optional<QUrl> source;
        std::optional<QUrl> destination;
        QUrl expected;
    };
    // In place prefers the source, otherwise the destination; a missing one is replaced by the
    // other, and the home folder is used when neither is set.
    const Case cases[] = {
        {true, folder("/s"), folder("/d"), folder("/s")},
        {false, folder("/s"), folder("/d"), folder("/d")},
        {false, folder("/s"), std::nullopt, folder("/s")},
        {true, std::nullopt, folder("/d"), folder("/d")},
        {false, std::nullopt, std::nullopt, home},
    };
    for (const Case& c : cases) {
        // All three inputs are set for every case, since one wizard runs through the whole table.
        state.setSourceFolder(c.source);
        state.setDestinationFolder(c.destination);
        state.setOrganizeInPlace(c.inPlace);
        EXPECT_EQ(state.effectiveDestination(), c.expected);
    }
}

TEST_F(OrganizeWizardStateTest, ResetRestoresEveryDefault)
{
    scanned(folder("/photos/a"));
    OrganizationConfig edited = state.config();
    // Each value differs from its default, 6 against 4 digits and 120 against 500 meters, so a
    // field the reset forgets would be noticed.
    edited.sequenceDigits = 6;
    edited.eventLocationGapMeters = 120;
    edited.fileTemplate.pattern = QStringLiteral("{original_name}");
    state.setConfig(edited);
    state.setDestinationFolder(folder("/out"));
    state.goToStep(Step::done);

    state.resetWizard();
    EXPECT_EQ(state.currentStep(), Step::selectFolder);
    EXPECT_EQ(state.highestCompletedStep(), Step::selectFolder);
    EXPECT_EQ(state.sourceFolder(), std::nullopt);
    EXPECT_EQ(state.destinationFolder(), std::nullopt);
    EXPECT_FALSE(state.organizeInPlace());
    EXPECT_EQ(state.config(), OrganizationConfig{});
    EXPECT_EQ(state.config().sequenceDigits, 4);
    EXPECT_EQ(state.config().eventLocationGapMeters, 500.0);
    EXPECT_FALSE(state.scanResult());
    EXPECT_FALSE(state.scanProgress());
}

TEST_F(OrganizeWizardStateTest, RunningScanIsDroppedByAReset)
{
    state.setSourceFolder(folder("/photos/a"));
    state.startScan();
    state.resetWizard();
    // A reset leaves the engine running, unlike a new folder or a new scan, so its reports and its
    // result have to be ignored when they come.
    EXPECT_FALSE(engine->scans[0]->stop.stop_requested()); // nothing is cancelled
    engine->scans[0]->progress(ScanProgress{ScanProgress::ScanPhase::readingMetadata, 9, 1, {}, 0});
    // Longer than the progress interval, so a timer still armed would fire in the event loop turn
    // below. Without the wait the empty progress would prove nothing.
    QThread::msleep(OrganizeWizardState::kProgressIntervalMs + 20);
    QCoreApplication::processEvents();
    engine->finishScan(0, resultOf(folder("/photos/a")));
    EXPECT_FALSE(state.scanProgress());
    EXPECT_FALSE(state.scanResult());
    EXPECT_EQ(state.currentStep(), Step::selectFolder);
}

TEST_F(OrganizeWizardStateTest, PendingSystemFromTheMenuIsTakenOver)
{
    AppState appState;
    state.applyPendingSystem(appState); // nothing pending: nothing changes
    EXPECT_EQ(state.config(), OrganizationConfig{});

    // The request is taken once: applying it sets the system in the settings and clears it in the
    // app state, so a second call would find nothing pending.
    appState.setPendingOrganizeSystem(OrganizationSystem::flatChronological);
    state.applyPendingSystem(appState);
    EXPECT_EQ(state.config().system, OrganizationSystem::flatChronological);
    EXPECT_EQ(appState.pendingOrganizeSystem(), std::nullopt);
    // The template follows the system once the scan succeeds.
    EXPECT_EQ(state.config().folderTemplate.pattern, QStringLiteral("{year}/{year}-{month}"));
    scanned(folder("/photos/a"));
    // The same scan success that restores a system's template is what brings in the new one, so
    // the pattern changes here and not when the system was applied.
    EXPECT_EQ(state.config().folderTemplate.pattern, QStringLiteral("{date}"));
}

} // namespace
} // namespace orvanta
