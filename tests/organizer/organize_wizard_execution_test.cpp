/*
 * Drives the wizard state's execute step, first over a fake engine whose scans, plans and runs the
 * test finishes by hand, then over the standard engine moving real files in a temporary tree. Both
 * fixtures walk the wizard through source, scan and preview first, because a run starts from a
 * plan. Engine results reach the state through the event loop, so the tests pump events until a
 * condition holds before they check it. Between them the tests cover progress, stopping, failure,
 * the checks after a run, the removal of emptied folders and the undo.
 */
#include "engine_fixture.h"
#include "faulty_file_ops.h"
#include "organize_tree.h"
#include "organizer/organize_wizard_state.h"
#include "support/fake_wizard_engine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace orvanta {
namespace {

using Step = OrganizeStep;

// Pumps this thread's event loop until `done` holds or `ms` milliseconds have passed. Timers and
// queued calls into the wizard run in here, so a plain sleep would never let the state change.
bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from spinning while another thread works.
        QThread::msleep(2);
    }
    // Asked once more after the loop, so a condition that came true in the very last turn still
    // counts as success.
    return done();
}

// Builds a manifest of invented paths; no such files are created. manifestWith(2) records
// /src/0.jpg to /dest/0.jpg and /src/1.jpg to /dest/1.jpg, and manifestWith(0) has an id and a
// time but no moves.
RollbackManifest manifestWith(int moves)
{
    RollbackManifest manifest;
    manifest.id = QUuid::createUuid();
    manifest.timestamp = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < moves; ++i)
        manifest.moves.append({QUrl::fromLocalFile(QStringLiteral("/src/%1.jpg").arg(i)),
                               QUrl::fromLocalFile(QStringLiteral("/dest/%1.jpg").arg(i))});
    return manifest;
}

// ---- Over the fake engine ----

class WizardExecutionTest : public ::testing::Test {
protected:
    // The state owns the engine through the unique_ptr, while the raw pointer stays with the test
    // to steer it.
    WizardExecutionTest()
        : engine(new test::FakeWizardEngine)
        , state(std::unique_ptr<OrganizeWizardEngine>(engine))
    {
    }

    // The wizard shows a plan made with `config`.
    void previewed(OrganizationConfig config = {})
    {
        const QUrl source = QUrl::fromLocalFile("/photos");
        state.setSourceFolder(source);
        state.setDestinationFolder(QUrl::fromLocalFile("/out"));
        state.startScan();
        // The last index picks the scan just started, since a test may call this helper several
        // times on one fixture. The plan below is picked the same way.
        engine->finishScan(engine->scans.size() - 1, buildScanResult(source, {}, {}, {}, {}, {}));
        state.setConfig(config);
        state.generatePreview();
        OrganizationPlan plan;
        plan.config = config;
        engine->finishPlan(engine->plans.size() - 1, plan);
        // A failed ASSERT leaves this helper only; the calling test carries on from there.
        ASSERT_EQ(state.currentStep(), Step::preview);
    }

    // Not owned here. It must stay declared above `state`, because members are initialized in that
    // order and the state's initializer wraps this pointer.
    test::FakeWizardEngine* engine;
    OrganizeWizardState state;
};

TEST_F(WizardExecutionTest, RunShowsNewestReportThenCompletion)
{
    OrganizationConfig config;
    // With verification off, the check at the end can expect that no verification message appears.
    config.verifyIntegrityAfter = false;
    previewed(config);
    state.executePlan();
    EXPECT_EQ(state.currentStep(), Step::execute);
    ASSERT_EQ(engine->executions.size(), 1u);
    EXPECT_EQ(engine->executions[0]->source, QUrl::fromLocalFile("/photos"));
    EXPECT_EQ(engine->executions[0]->destination, QUrl::fromLocalFile("/out"));
    EXPECT_EQ(engine->executions[0]->plan, state.plan());

    // Reports are shown by the timer, the newest only, and the last one before the result.
    engine->executions[0]->progress({1, 4, "a.jpg", 10, 40});
    // No event loop turn lies between the two reports, so the timer cannot show the first one; the
    // count seen below must be 2, not 1.
    engine->executions[0]->progress({2, 4, "b.jpg", 20, 40});
    ASSERT_TRUE(waitFor([&] { return state.executionProgress().has_value(); }));
    EXPECT_EQ(state.executionProgress()->filesProcessed, 2);
    engine->executions[0]->progress({4, 4, "d.jpg", 40, 40});
    ExecutionReport report;
    report.manifest = manifestWith(4);
    report.saved = true;
    // Finished straight after the report of file 4, again without an event loop turn. The 4
    // expected below therefore shows that a waiting report is not lost when the result overtakes
    // the timer.
    engine->finishExecution(0, report);
    ASSERT_TRUE(waitFor([&] { return state.currentStep() == Step::done; }));
    EXPECT_EQ(state.executionProgress()->filesProcessed, 4);
    EXPECT_EQ(state.manifest()->moves.size(), 4);
    EXPECT_EQ(state.executionEnding(), (ExecutionEnding{false, 0, true}));
    EXPECT_FALSE(state.isExecuting());
    EXPECT_FALSE(state.showVerifySuccess());
}

TEST_F(WizardExecutionTest, StopShowsStoppingUntilTheEngineReturnsAndRunsOnlyOnce)
{
    previewed();
    // Keeps the fake from ending the run on the stop request, so the time between request and
    // return can be looked at. The quitting test below leaves this setting alone and relies on the
    // run ending by itself.
    engine->finishOnStop = false;
    state.executePlan();
    state.cancelExecution();
    EXPECT_TRUE(engine->executions[0]->stop.stop_requested());
    EXPECT_TRUE(state.isStoppingExecution());
    EXPECT_EQ(state.currentStep(), Step::execute);

    // Meanwhile no second run starts and the step indicator cannot lead away.
    state.executePlan();
    state.selectStep(Step::preview);
    EXPECT_EQ(engine->executions.size(), 1u);
    EXPECT_EQ(state.currentStep(), Step::execute);

    ExecutionReport report;
    report.manifest = manifestWith(2);
    // A cancelled run still comes back as a report, not as a failure, so the wizard goes on to the
    // done step and keeps the manifest of the 2 moves.
    report.cancelled = true;
    report.saved = true;
    engine->finishExecution(0, report);
    ASSERT_TRUE(waitFor([&] { return !state.isExecuting(); }));
    EXPECT_EQ(state.currentStep(), Step::done);
    EXPECT_TRUE(state.executionEnding().stopped);
    EXPECT_FALSE(state.isStoppingExecution());
    // A stopped run is neither verified nor tidied.
    QCoreApplication::processEvents();
    // The event loop turn just before gives a queued follow-up action its chance to appear;
    // without it these two checks could pass too early.
    EXPECT_FALSE(state.showVerifySuccess());
    EXPECT_TRUE(engine->emptyFolderRemovals.isEmpty());
}

// No waitFor here: stopAndAwaitExecution itself has to block until the run's future is finished,
// as an application that quits will not turn its event loop again.
TEST_F(WizardExecutionTest, QuittingStopsTheRunAndWaitsForIt)
{
    previewed();
    state.executePlan();
    state.stopAndAwaitExecution();
    EXPECT_TRUE(engine->executions[0]->stop.stop_requested());
    EXPECT_TRUE(engine->executions[0]->promise.future().isFinished());
}

TEST_F(WizardExecutionTest, FailureReturnsToPreviewAndNamesWhatWasAlreadyDone)
{
    previewed();
    state.executePlan();
    ExecutionFailure failure;
    failure.error = OrganizationError::diskFull();
    // The 7 moves saved before the failure supply the count in the message.
    failure.savedManifest = manifestWith(7);
    engine->finishExecution(0, std::unexpected(failure));
    ASSERT_TRUE(waitFor([&] { return state.showError(); }));
    EXPECT_EQ(state.currentStep(), Step::preview);
    EXPECT_EQ(state.errorMessage(),
              "Destination disk is full.\n\n7 files were already organized. You can undo them "
              "from the Organization History.");
    // The saved manifest of a failed run feeds the message alone and does not become the wizard's
    // own manifest. The plan is kept, so the preview still has something to show.
    EXPECT_EQ(state.manifest(), nullptr);
    EXPECT_TRUE(state.plan());

    // Nothing saved, nothing promised.
    failure.savedManifest.reset();
    EXPECT_EQ(OrganizeWizardState::executionFailureMessage(failure), "Destination disk is full.");
}

// After a run the verification follows the settings; the question about the emptied folders is
// never asked by itself, whatever the settings: only the completion's button asks it.
TEST_F(WizardExecutionTest, AfterRunActionsFollowTheSettingsAndRemoveNothingUnasked)
{
    struct Case {
        OrganizationConfig::OperationMode mode;
        std::int64_t failed;
        bool verify;
    };
    using Mode = OrganizationConfig::OperationMode;
    for (const Case& c : {Case{Mode::move, 0, true}, Case{Mode::move, 0, false},
                          Case{Mode::move, 1, true}, Case{Mode::copy, 0, true}}) {
        // Packs the case into one number for the failure output: the last two digits are the
        // failed files and the verify flag, so the case with one failed file and verification on
        // ends in 11.
        SCOPED_TRACE(int(c.mode) * 100 + int(c.failed) * 10 + int(c.verify));
        engine->emptyFolderRemovals.clear();
        OrganizationConfig config;
        config.operationMode = c.mode;
        config.verifyIntegrityAfter = c.verify;
        // The same state serves all the cases and stands at the done step after each, so it has to
        // start over before the next preview.
        state.resetWizard();
        previewed(config);
        state.executePlan();
        ExecutionReport report;
        // Without moves the verification has no files to look for on disk, which gives the "All 0
        // files" message whatever the machine holds.
        report.manifest = manifestWith(0);
        report.failedFiles = c.failed;
        engine->finishExecution(engine->executions.size() - 1, report);
        ASSERT_TRUE(waitFor([&] { return state.currentStep() == Step::done; }));
        if (c.verify) {
            ASSERT_TRUE(waitFor([&] { return state.showVerifySuccess(); }));
            EXPECT_EQ(state.verifyMessage(), "All 0 files verified successfully. No issues found.");
            state.dismissVerification();
        }
        // Lets anything still queued after the run come through before the checks that nothing was
        // asked or removed.
        QCoreApplication::processEvents();
        EXPECT_FALSE(state.showDeleteConfirmation());
        EXPECT_TRUE(engine->emptyFolderRemovals.isEmpty());
    }

    // "Delete" removes them, and the run's manifest goes along to record what went.
    state.requestDeleteEmptySourceFolders();
    // The state still holds the last case's run, a copy, so the question can be asked by hand
    // after a copy too.
    ASSERT_TRUE(state.showDeleteConfirmation());
    state.answerDeleteConfirmation(true);
    ASSERT_EQ(engine->emptyFolderRemovals, QList<QUrl>{QUrl::fromLocalFile("/photos")});
    EXPECT_EQ(engine->removalManifests.back(), state.manifest());
    // Starting over drops a question still waiting.
    state.requestDeleteEmptySourceFolders();
    state.resetWizard();
    EXPECT_FALSE(state.showDeleteConfirmation());
}

// The message takes the total and the missing count and derives the verified ones: 120 and 3 give
// 117 of 120. Numbers are written without digit grouping, as 1500 shows.
TEST(WizardVerificationTest, MessagesAndCounts)
{
    EXPECT_EQ(OrganizeWizardState::verificationMessage(0, 0),
              "All 0 files verified successfully. No issues found.");
    EXPECT_EQ(OrganizeWizardState::verificationMessage(120, 3),
              "Verified 117 of 120 files. Found 3 issue(s): 3 missing file(s).");
    EXPECT_EQ(OrganizeWizardState::verificationMessage(1500, 0),
              "All 1500 files verified successfully. No issues found.");

    QTemporaryDir dir;
    RollbackManifest manifest;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        const QString path = dir.filePath(name);
        // The original path does not exist for any of the three moves, yet one file is expected
        // missing: only the new path decides.
        manifest.moves.append({QUrl::fromLocalFile("/gone/x"), QUrl::fromLocalFile(path)});
        if (QString::fromLatin1(name) != "b.jpg") {
            // An empty file is enough, as the count rests on existence. b.jpg is recorded in the
            // manifest but not created, so it is the missing one.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    const VerificationCounts counts = verifyManifestMoves(manifest);
    EXPECT_EQ(counts.total, 3);
    EXPECT_EQ(counts.missing, 1);
}

// ---- Over the real engine and a temporary tree ----

// The standard engine, except that its scan returns the tree's prepared analyses, and that it
// holds the run after `pauseAt` files until the test lets it go on.
class PausingEngine final : public OrganizeWizardEngine {
public:
    explicit PausingEngine(OrganizationEngine::Environment environment)
        : m_inner(OrganizeWizardEngine::standard(std::move(environment)))
    {
    }
    QFuture<ScanOutcome> scan(QUrl, OrganizationConfig, ProgressHandler, std::stop_token) override
    {
        // Ignores its arguments and copies `scanResult` into a finished future, so the field must
        // be filled before the wizard starts a scan.
        return QtFuture::makeReadyFuture(ScanOutcome(scanResult));
    }
    QFuture<OrganizationPlan> createPlan(std::shared_ptr<const ScanResult> scan,
                                         OrganizationConfig config) override
    {
        return m_inner->createPlan(scan, config);
    }
    QFuture<ExecutionOutcome> execute(std::shared_ptr<const OrganizationPlan> plan, QUrl source,
                                      QUrl destination, ExecutionHandler progress,
                                      std::stop_token stop) override
    {
        ++runs;
        // Wraps the wizard's handler, copied because it is called after this method returns. The
        // report is passed on before the hold, so the wizard knows of the file at which the run
        // stands still. The wait has no time limit: a test that sets `pauseAt` must release
        // `resume`, or the run never ends.
        auto held = [this, progress](const ExecutionProgress& report) {
            progress(report);
            if (report.filesProcessed == pauseAt) {
                reached.release();
                resume.acquire();
            }
        };
        return m_inner->execute(plan, source, destination, held, stop);
    }
    QFuture<EmptyFolderRemoval>
    deleteEmptyFolders(QUrl folder, std::shared_ptr<const RollbackManifest> manifest) override
    {
        return m_inner->deleteEmptyFolders(folder, manifest);
    }

    ScanResult scanResult;
    // No report counts -1 files, so by default a run is never held.
    int pauseAt = -1;
    int runs = 0;
    // Released by the run when it gets to `pauseAt` and acquired by the test; `resume` works the
    // other way round.
    QSemaphore reached;
    QSemaphore resume;

private:
    std::unique_ptr<OrganizeWizardEngine> m_inner;
};

class WizardTreeRunTest : public test::EngineFolders {
protected:
    void SetUp() override
    {
        EngineFolders::SetUp();
        engine = new PausingEngine(environment());
        // The prepared result and the snapshot are both taken before the wizard touches the tree;
        // `before` is what later checks compare with.
        engine->scanResult = test::writeOrganizeTree(source);
        before = test::snapshotFiles(source);
        // Built here rather than in a constructor, since the engine needs the environment of the
        // base fixture, which is set up first.
        state.emplace(std::unique_ptr<OrganizeWizardEngine>(engine));
        state->setSourceFolder(QUrl::fromLocalFile(source));
        state->setDestinationFolder(QUrl::fromLocalFile(destination));
        OrganizationConfig config = test::organizeTreeConfig();
        config.verifyIntegrityAfter = false;
        config.deleteEmptyFoldersAfter = false;
        state->setConfig(config);
        state->startScan();
        ASSERT_TRUE(waitFor([&] { return state->currentStep() == Step::results; }));
        state->generatePreview();
        ASSERT_TRUE(waitFor([&] { return state->currentStep() == Step::preview; }));
        // Enough moves that stopping after 5 files or failing at the 4th rename falls in the
        // middle of a run.
        ASSERT_GE(state->plan()->moves.size(), 10);
    }

    // Every file of the tree is, whole, in the source, the destination or the Trash, and
    // nothing else is there (no half-moved copy).
    void expectNoFileLost()
    {
        QList<QByteArray> found;
        for (const QString& root : {source, destination, ops->trashFolder})
            for (const test::FileState& file : test::snapshotFiles(root))
                found.append(file.bytes);
        QList<QByteArray> expected;
        for (const test::FileState& file : before)
            expected.append(file.bytes);
        // Contents are compared without their paths, as a move changes those. Sorting makes the
        // order irrelevant, while equal contents must still occur equally often.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
    }

    // Owned by `state` once SetUp has handed it over.
    PausingEngine* engine = nullptr;
    std::optional<OrganizeWizardState> state;
    QMap<QString, test::FileState> before;
};

TEST_F(WizardTreeRunTest, StopAfterSomeFilesEndsWithWhatWasDone)
{
    constexpr int k = 5;
    engine->pauseAt = k;
    state->executePlan();
    // Blocks this thread without turning the event loop, so the run has to reach its fifth file on
    // another thread.
    ASSERT_TRUE(engine->reached.tryAcquire(1, 10000));
    // Asked while the run is held, so the stop is in place before the sixth file and exactly 5
    // moves can be expected.
    state->cancelExecution();
    state->executePlan(); // inert while the run is going
    EXPECT_TRUE(state->isStoppingExecution());
    engine->resume.release();
    ASSERT_TRUE(waitFor([&] { return !state->isExecuting(); }));

    EXPECT_EQ(engine->runs, 1);
    EXPECT_EQ(state->currentStep(), Step::done);
    ASSERT_TRUE(state->manifest());
    EXPECT_EQ(state->manifest()->moves.size(), k);
    EXPECT_EQ(state->executionEnding(), (ExecutionEnding{true, 0, true}));
    for (const RollbackMove& move : state->manifest()->moves) {
        EXPECT_TRUE(QFileInfo::exists(move.newPath.toLocalFile()));
        EXPECT_FALSE(QFileInfo::exists(move.originalPath.toLocalFile()));
    }
    expectNoFileLost();
}

TEST_F(WizardTreeRunTest, DiskFullAtAFileNamesTheFilesAlreadyOrganized)
{
    constexpr int k = 4;
    int renames = 0;
    // Returns an errno to make the operation fail, or nothing to let it through. The counter rises
    // only for renames of paths under the source, because the tests before it short-circuit. The
    // fourth such rename fails, so 3 files are done and the message says 3.
    ops->failWith = [&](const QString& op, const QString& path) -> std::optional<int> {
        if (op == "rename" && path.startsWith(source) && ++renames == k)
            return ENOSPC;
        return std::nullopt;
    };
    state->executePlan();
    ASSERT_TRUE(waitFor([&] { return !state->isExecuting(); }));
    EXPECT_EQ(state->currentStep(), Step::preview);
    ASSERT_TRUE(state->showError());
    EXPECT_EQ(state->errorMessage(),
              QStringLiteral("Destination disk is full.\n\n%1 files were already organized. You "
                             "can undo them from the Organization History.")
                  .arg(k - 1));
    expectNoFileLost();
}

TEST_F(WizardTreeRunTest, ConfirmedRemovalIsRecordedSoTheUndoRestoresTheTree)
{
    // A mode that a newly made folder would not usually get, so the undo has to restore it from
    // the record rather than by default.
    ASSERT_EQ(::chmod(QFile::encodeName(source + "/deep/er").constData(), 0700), 0);
    const QString modesBefore = QString::number(QFileInfo(source + "/deep/er").permissions(), 16);
    state->executePlan();
    ASSERT_TRUE(waitFor([&] { return !state->isExecuting(); }));
    ASSERT_EQ(state->executionEnding(), (ExecutionEnding{false, 0, true}));

    // "Cancel" keeps the emptied folders; "Delete" removes them and records them.
    state->requestDeleteEmptySourceFolders();
    state->answerDeleteConfirmation(false);
    // A removal would run in the background; the pause gives one that was started by mistake time
    // to show.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QDir(source + "/deep/er").exists());
    state->requestDeleteEmptySourceFolders();
    state->answerDeleteConfirmation(true);
    const RollbackService store(ops);
    // The removal counts as done once the stored manifest lists removed folders, so the wait reads
    // it back from the store instead of asking the wizard.
    ASSERT_TRUE(waitFor([&] {
        const auto stored = store.readManifest(state->manifest()->id);
        return stored && !stored->removedFolders.isEmpty();
    }));
    EXPECT_FALSE(QDir(source + "/deep").exists());
    EXPECT_FALSE(state->showError());

    // Read again from the store, because the undo needs the version with the removed folders.
    auto undone = store.performRollback(*store.readManifest(state->manifest()->id));
    ASSERT_TRUE(undone.has_value());
    // The two duplicates went to the Trash and are not brought back by the undo, so they are taken
    // out of the expected tree.
    QMap<QString, test::FileState> expected = before;
    for (const char* trashed : {"y/DUP.JPG", "DUP_copy.JPG"})
        expected.remove(trashed);
    EXPECT_EQ(test::snapshotFiles(source), expected);
    EXPECT_EQ(QString::number(QFileInfo(source + "/deep/er").permissions(), 16), modesBefore);
    EXPECT_TRUE(QDir(source + "/y").exists()); // emptied by the Trash, made again
    EXPECT_TRUE(QDir(destination).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
} // namespace orvanta
