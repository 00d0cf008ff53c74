#include "organizer/organize_wizard_state.h"

#include "common/observable.h"
#include "common/when_finished.h"
#include "organizer/organization_system_info.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <utility>

namespace orvanta {

namespace {

// The real engine: one OrganizationEngine for the wizard's lifetime. The engine is shared with
// the running tasks, so a scan still running when the wizard goes keeps what it uses.
class StandardWizardEngine final : public OrganizeWizardEngine {
public:
    explicit StandardWizardEngine(OrganizationEngine::Environment environment)
        : m_engine(std::make_shared<OrganizationEngine>(std::move(environment)))
    {
    }

    QFuture<ScanOutcome> scan(QUrl folder, OrganizationConfig config, ProgressHandler progress,
                              std::stop_token stop) override
    {
        return QtConcurrent::run(
            [engine = m_engine, folder = std::move(folder), config = std::move(config),
             progress = std::move(progress),
             stop = std::move(stop)] { return engine->scan(folder, config, progress, stop); });
    }

    QFuture<OrganizationPlan> createPlan(std::shared_ptr<const ScanResult> scan,
                                         OrganizationConfig config) override
    {
        return QtConcurrent::run(
            [engine = m_engine, scan = std::move(scan), config = std::move(config)] {
                return engine->createPlan(*scan, config);
            });
    }

    QFuture<ExecutionOutcome> execute(std::shared_ptr<const OrganizationPlan> plan, QUrl source,
                                      QUrl destination, ExecutionHandler progress,
                                      std::stop_token stop) override
    {
        return QtConcurrent::run([engine = m_engine, plan = std::move(plan),
                                  source = std::move(source), destination = std::move(destination),
                                  progress = std::move(progress), stop = std::move(stop)] {
            return engine->execute(*plan, source, destination, progress, stop);
        });
    }

    QFuture<EmptyFolderRemoval>
    deleteEmptyFolders(QUrl folder, std::shared_ptr<const RollbackManifest> manifest) override
    {
        return QtConcurrent::run(
            [engine = m_engine, folder = std::move(folder), manifest = std::move(manifest)] {
                const QList<RemovedFolder> removed = engine->removeEmptyFolders(folder);
                EmptyFolderRemoval result;
                result.removed = int(removed.size());
                if (manifest && !removed.isEmpty()) {
                    if (auto recorded =
                            engine->rollbackService.recordRemovedFolders(*manifest, removed);
                        !recorded)
                        result.recordError =
                            QStringLiteral("The empty folders were removed, but the history "
                                           "could not record them, so undoing this "
                                           "organization will not restore them as they were. ") +
                            recorded.error().message();
                }
                return result;
            });
    }

private:
    std::shared_ptr<const OrganizationEngine> m_engine;
};

// The plan with its preview index, both made on the worker that made the plan.
struct IndexedPlan {
    std::shared_ptr<const OrganizationPlan> plan;
    std::shared_ptr<const PlanPreviewIndex> index;
};

} // namespace

std::optional<OrganizeStep> organizeStepFromRaw(int raw)
{
    if (raw < 0 || raw > 7)
        return std::nullopt;
    return OrganizeStep(raw);
}

std::unique_ptr<OrganizeWizardEngine>
OrganizeWizardEngine::standard(OrganizationEngine::Environment environment)
{
    return std::make_unique<StandardWizardEngine>(std::move(environment));
}

VerificationCounts verifyManifestMoves(const RollbackManifest& manifest, std::stop_token stop)
{
    VerificationCounts counts;
    counts.total = manifest.moves.size();
    for (const RollbackMove& move : manifest.moves) {
        if (stop.stop_requested())
            break;
        if (!QFileInfo::exists(move.newPath.toLocalFile()))
            ++counts.missing;
    }
    return counts;
}

OrganizeWizardState::OrganizeWizardState(QObject* parent)
    : OrganizeWizardState(OrganizeWizardEngine::standard(), parent)
{
}

OrganizeWizardState::OrganizeWizardState(std::unique_ptr<OrganizeWizardEngine> engine,
                                         QObject* parent)
    : QObject(parent)
    , m_engine(std::move(engine))
{
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        showNewestReport();
        showNewestExecutionReport();
    });
    // Quitting must not cut a file's move in half.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this,
                &OrganizeWizardState::stopAndAwaitExecution);
}

OrganizeWizardState::~OrganizeWizardState()
{
    // Nobody is left to show a running scan's result.
    stopScan();
    stopAndAwaitExecution();
}

// ---- Values ----

void OrganizeWizardState::setSourceFolder(std::optional<QUrl> folder)
{
    if (!setObservable(m_sourceFolder, std::move(folder)))
        return;
    Q_EMIT sourceFolderChanged();
    // Nothing made from the old folder may lead on: its scan, a result still to come and a plan
    // of its files are dropped, and only the first step stays reachable.
    stopScan();
    ++m_planRun;
    setShowDeleteConfirmation(false);
    setGeneratingPreview(false);
    setScanResult(nullptr);
    setPlan(nullptr, nullptr);
    if (m_currentStep != OrganizeStep::selectFolder)
        setCurrentStep(OrganizeStep::selectFolder);
    setHighestCompletedStep(OrganizeStep::selectFolder);
}

void OrganizeWizardState::setDestinationFolder(std::optional<QUrl> folder)
{
    if (setObservable(m_destinationFolder, std::move(folder)))
        Q_EMIT destinationFolderChanged();
}

void OrganizeWizardState::setOrganizeInPlace(bool inPlace)
{
    if (setObservable(m_organizeInPlace, inPlace))
        Q_EMIT organizeInPlaceChanged();
}

void OrganizeWizardState::setConfig(OrganizationConfig config)
{
    if (setObservable(m_config, std::move(config)))
        Q_EMIT configChanged();
}

void OrganizeWizardState::dismissError()
{
    setError(m_errorMessage, false);
}

QUrl OrganizeWizardState::effectiveDestination() const
{
    if (m_organizeInPlace && m_sourceFolder)
        return *m_sourceFolder;
    if (m_destinationFolder)
        return *m_destinationFolder;
    if (m_sourceFolder)
        return *m_sourceFolder;
    return QUrl::fromLocalFile(QDir::homePath());
}

void OrganizeWizardState::setCurrentStep(OrganizeStep step)
{
    if (setObservable(m_currentStep, step))
        Q_EMIT currentStepChanged();
}

void OrganizeWizardState::setHighestCompletedStep(OrganizeStep step)
{
    if (setObservable(m_highestCompletedStep, step))
        Q_EMIT highestCompletedStepChanged();
}

void OrganizeWizardState::setScanResult(std::shared_ptr<const ScanResult> result)
{
    if (setObservable(m_scanResult, std::move(result)))
        Q_EMIT scanResultChanged();
}

void OrganizeWizardState::setPlan(std::shared_ptr<const OrganizationPlan> plan,
                                  std::shared_ptr<const PlanPreviewIndex> index)
{
    // The index first, so that whoever reacts to the new plan finds its index.
    const bool indexChanged = setObservable(m_planIndex, std::move(index));
    if (setObservable(m_plan, std::move(plan)))
        Q_EMIT planChanged();
    if (indexChanged)
        Q_EMIT planIndexChanged();
}

void OrganizeWizardState::setManifest(std::shared_ptr<const RollbackManifest> manifest)
{
    if (setObservable(m_manifest, std::move(manifest)))
        Q_EMIT manifestChanged();
}

void OrganizeWizardState::setExecutionProgress(std::optional<ExecutionProgress> progress)
{
    if (setObservable(m_executionProgress, std::move(progress)))
        Q_EMIT executionProgressChanged();
}

void OrganizeWizardState::setScanProgress(std::optional<ScanProgress> progress)
{
    if (setObservable(m_scanProgress, std::move(progress)))
        Q_EMIT scanProgressChanged();
}

void OrganizeWizardState::setGeneratingPreview(bool generating)
{
    if (setObservable(m_isGeneratingPreview, generating))
        Q_EMIT isGeneratingPreviewChanged();
}

void OrganizeWizardState::setError(std::optional<QString> message, bool show)
{
    const bool changed = setObservable(m_errorMessage, std::move(message));
    if (setObservable(m_showError, show) || changed)
        Q_EMIT errorChanged();
}

// ---- Operations ----

void OrganizeWizardState::goToStep(OrganizeStep step)
{
    setCurrentStep(step);
    if (m_highestCompletedStep < step)
        setHighestCompletedStep(step);
}

void OrganizeWizardState::selectStep(OrganizeStep step)
{
    // A running execution keeps its step until the engine returns.
    if (m_isExecuting)
        return;
    if (step <= m_highestCompletedStep)
        setCurrentStep(step);
}

void OrganizeWizardState::startScan()
{
    if (!m_sourceFolder)
        return;
    const QUrl folder = *m_sourceFolder;
    goToStep(OrganizeStep::scanning);
    // One scan at a time: an earlier one would only be dropped when it ends.
    stopScan();
    const std::uint64_t run = ++m_scanRun;
    std::stop_source stop;
    m_scan = stop;
    auto mailbox = std::make_shared<ProgressMailbox<ScanProgress>>();
    m_mailbox = mailbox;
    m_scannedFolder = folder;
    // A report per file would flood the GUI thread; the timer shows the newest one.
    auto progress = [mailbox](const ScanProgress& report) { mailbox->put(report); };
    updateProgressTimer();
    whenFinished(m_engine->scan(folder, m_config, std::move(progress), stop.get_token()), this,
                 [this, run, folder](ScanOutcome outcome) {
                     scanFinished(run, folder, std::move(outcome));
                 });
}

void OrganizeWizardState::showNewestReport()
{
    // Reports of a folder that is no longer the source are not shown.
    if (!m_mailbox || m_sourceFolder != m_scannedFolder)
        return;
    if (std::optional<ScanProgress> report = m_mailbox->take())
        setScanProgress(std::move(report));
}

void OrganizeWizardState::scanFinished(std::uint64_t run, const QUrl& folder, ScanOutcome outcome)
{
    // A scan that is no longer the newest, or of a folder that is no longer the source, has
    // nothing to say: its files must never become another folder's plan.
    if (run != m_scanRun || m_sourceFolder != folder)
        return;
    // The last report comes before the result.
    showNewestReport();
    m_mailbox.reset();
    m_scan.reset();
    updateProgressTimer();
    if (outcome) {
        setScanResult(std::make_shared<const ScanResult>(std::move(*outcome)));
        OrganizationConfig config = m_config;
        config.folderTemplate.pattern = defaultFolderTemplate(config.system);
        setConfig(std::move(config));
        goToStep(OrganizeStep::results);
        return;
    }
    if (!isCancellation(outcome.error()))
        setError(std::get<OrganizationError>(outcome.error()).userMessage(), true);
    goToStep(OrganizeStep::selectFolder);
}

void OrganizeWizardState::stopScan()
{
    if (m_scan)
        m_scan->request_stop();
    m_scan.reset();
    // Its reports and result are dropped from now on.
    ++m_scanRun;
    m_mailbox.reset();
    updateProgressTimer();
}

void OrganizeWizardState::updateProgressTimer()
{
    if (m_mailbox || m_executionMailbox)
        m_progressTimer.start();
    else
        m_progressTimer.stop();
}

void OrganizeWizardState::cancelScan()
{
    // Only the stop is asked for: should the scan still return a result, it is shown.
    if (m_scan)
        m_scan->request_stop();
    m_scan.reset();
    goToStep(OrganizeStep::selectFolder);
}

void OrganizeWizardState::generatePreview()
{
    if (!m_scanResult)
        return;
    OrganizationConfig config = m_config;
    // In place the files are moved whatever the settings say; the settings keep the choice.
    if (m_organizeInPlace)
        config.operationMode = OrganizationConfig::OperationMode::move;
    setGeneratingPreview(true);
    const std::uint64_t run = ++m_planRun;
    // The preview's index is made by the thread that made the plan: 100,000 moves are no work for
    // the GUI thread.
    QFuture<IndexedPlan> indexed =
        m_engine->createPlan(m_scanResult, std::move(config))
            .then(QtFuture::Launch::Sync, [](OrganizationPlan plan) {
                auto shared = std::make_shared<const OrganizationPlan>(std::move(plan));
                auto index =
                    std::make_shared<const PlanPreviewIndex>(PlanPreviewIndex::build(*shared));
                return IndexedPlan{std::move(shared), std::move(index)};
            });
    whenFinished(std::move(indexed), this, [this, run](IndexedPlan made) {
        if (run != m_planRun)
            return;
        setPlan(std::move(made.plan), std::move(made.index));
        setGeneratingPreview(false);
        goToStep(OrganizeStep::preview);
    });
}

void OrganizeWizardState::resetWizard()
{
    setCurrentStep(OrganizeStep::selectFolder);
    setHighestCompletedStep(OrganizeStep::selectFolder);
    if (setObservable(m_sourceFolder, std::nullopt))
        Q_EMIT sourceFolderChanged();
    setDestinationFolder(std::nullopt);
    setOrganizeInPlace(false);
    setConfig(OrganizationConfig{});
    setScanResult(nullptr);
    setPlan(nullptr, nullptr);
    setManifest(nullptr);
    setScanProgress(std::nullopt);
    setExecutionProgress(std::nullopt);
    // A question about the last run's folders has nothing left to ask about.
    setShowDeleteConfirmation(false);
}

void OrganizeWizardState::applyPendingSystem(AppState& appState)
{
    const std::optional<OrganizationSystem> pending = appState.pendingOrganizeSystem();
    if (!pending)
        return;
    OrganizationConfig config = m_config;
    config.system = *pending;
    setConfig(std::move(config));
    appState.setPendingOrganizeSystem(std::nullopt);
}

} // namespace orvanta
