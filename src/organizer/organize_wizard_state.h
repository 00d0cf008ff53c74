#pragma once

#include "organizer/organization_config.h"
#include "organizer/organization_engine.h"
#include "organizer/organization_plan.h"
#include "organizer/plan_preview_index.h"
#include "organizer/rollback_manifest.h"
#include "organizer/scan_progress.h"
#include "organizer/scan_result.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace orvanta {

class AppState;

// The wizard's eight steps, ordered by their raw values.
enum class OrganizeStep {
    selectFolder = 0,
    scanning = 1,
    results = 2,
    system = 3,
    configure = 4,
    preview = 5,
    execute = 6,
    done = 7
};

inline constexpr OrganizeStep kOrganizeSteps[] = {
    OrganizeStep::selectFolder, OrganizeStep::scanning, OrganizeStep::results, OrganizeStep::system,
    OrganizeStep::configure,    OrganizeStep::preview,  OrganizeStep::execute, OrganizeStep::done};

// The step of a raw value; nothing outside 0 to 7.
std::optional<OrganizeStep> organizeStepFromRaw(int raw);

// What the wizard asks of the organiser engine, behind a seam so that tests hold, fail or cancel
// each piece of work. Every call returns at once; the work runs on a worker thread.
class OrganizeWizardEngine {
public:
    using ScanOutcome = OrganizationEngine::ScanOutcome;
    // Called on the scanning thread.
    using ProgressHandler = OrganizationEngine::ProgressHandler;

    virtual ~OrganizeWizardEngine() = default;

    virtual QFuture<ScanOutcome> scan(QUrl folder, OrganizationConfig config,
                                      ProgressHandler progress, std::stop_token stop) = 0;
    virtual QFuture<OrganizationPlan> createPlan(std::shared_ptr<const ScanResult> scan,
                                                 OrganizationConfig config) = 0;
    // Called on the executing thread after each included move.
    using ExecutionHandler = OrganizationEngine::ExecutionProgressHandler;
    virtual QFuture<ExecutionOutcome> execute(std::shared_ptr<const OrganizationPlan> plan,
                                              QUrl source, QUrl destination,
                                              ExecutionHandler progress, std::stop_token stop) = 0;
    // What one removal of emptied folders did.
    struct EmptyFolderRemoval {
        int removed = 0;
        // Set when the folders were removed but their record could not be added to the
        // organisation's manifest.
        std::optional<QString> recordError;
    };
    // Removes the emptied folders below `folder` and, when `manifest` is given, adds them to
    // that organisation's stored manifest so that its undo makes them again.
    virtual QFuture<EmptyFolderRemoval>
    deleteEmptyFolders(QUrl folder, std::shared_ptr<const RollbackManifest> manifest) = 0;

    // The real organiser engine behind the seam; `environment` as the engine takes it.
    static std::unique_ptr<OrganizeWizardEngine>
    standard(OrganizationEngine::Environment environment = {});
};

// How the last execution ended, as the completion step tells it.
struct ExecutionEnding {
    bool stopped = false;         // the user stopped it
    std::int64_t failedFiles = 0; // files the engine could not handle
    bool manifestSaved = false;   // its record is in the history, for the undo

    friend bool operator==(const ExecutionEnding&, const ExecutionEnding&) = default;
};

// The counts of one verification of a manifest's moves against the disk.
struct VerificationCounts {
    std::int64_t total = 0;
    std::int64_t missing = 0;
};

// Checks, in order, that a file exists at the new path of every move; stops early on request.
VerificationCounts verifyManifestMoves(const RollbackManifest& manifest, std::stop_token stop = {});

// Everything the organise wizard's steps share, kept by the main window so that leaving the
// screen loses neither the flow nor a running scan. Lives on the GUI thread; the step screens
// read it and call its operations, and never start work themselves. Large values (the scan
// result, the plan) are shared, never copied per step.
class OrganizeWizardState : public QObject {
    Q_OBJECT
public:
    // The interval at which a running scan's newest report is shown.
    static constexpr int kProgressIntervalMs = 100;

    explicit OrganizeWizardState(QObject* parent = nullptr);
    OrganizeWizardState(std::unique_ptr<OrganizeWizardEngine> engine, QObject* parent = nullptr);
    ~OrganizeWizardState() override;

    // ---- Values ----
    OrganizeStep currentStep() const { return m_currentStep; }
    OrganizeStep highestCompletedStep() const { return m_highestCompletedStep; }
    const std::optional<QUrl>& sourceFolder() const { return m_sourceFolder; }
    const std::optional<QUrl>& destinationFolder() const { return m_destinationFolder; }
    bool organizeInPlace() const { return m_organizeInPlace; }
    const OrganizationConfig& config() const { return m_config; }
    const std::shared_ptr<const ScanResult>& scanResult() const { return m_scanResult; }
    const std::shared_ptr<const OrganizationPlan>& plan() const { return m_plan; }
    const std::optional<ScanProgress>& scanProgress() const { return m_scanProgress; }
    bool isScanRunning() const { return bool(m_scan); }
    bool isGeneratingPreview() const { return m_isGeneratingPreview; }
    // The plan's filter rows and included count, made with the plan on its worker.
    const std::shared_ptr<const PlanPreviewIndex>& planIndex() const { return m_planIndex; }
    const std::shared_ptr<const RollbackManifest>& manifest() const { return m_manifest; }
    const std::optional<ExecutionProgress>& executionProgress() const
    {
        return m_executionProgress;
    }
    // From "Execute" until the engine has returned, also after "Stop".
    bool isExecuting() const { return m_isExecuting; }
    // "Stop" was confirmed and the engine has not returned yet.
    bool isStoppingExecution() const { return m_isStoppingExecution; }
    const ExecutionEnding& executionEnding() const { return m_executionEnding; }
    bool showVerifySuccess() const { return m_showVerifySuccess; }
    // The "Delete Empty Folders?" confirmation is waiting for an answer.
    bool showDeleteConfirmation() const { return m_showDeleteConfirmation; }
    const QString& verifyMessage() const { return m_verifyMessage; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool showError() const { return m_showError; }
    OrganizeWizardEngine& engine() const { return *m_engine; }

    // A new source drops the scan result and the plan made from the old one and makes only the
    // first step reachable again; the same source changes nothing.
    void setSourceFolder(std::optional<QUrl> folder);
    void setDestinationFolder(std::optional<QUrl> folder);
    void setOrganizeInPlace(bool inPlace);
    void setConfig(OrganizationConfig config);
    // The "Error" alert's "OK".
    void dismissError();
    // The "Verification Complete" alert's "OK".
    void dismissVerification();

    // The folder that execution writes into.
    QUrl effectiveDestination() const;

    // ---- Operations ----
    // Shows the step and raises the highest completed step to it.
    void goToStep(OrganizeStep step);
    // A click on the step indicator: shows a reached step; nothing else changes.
    void selectStep(OrganizeStep step);
    // Scans the source folder in a new task; an earlier scan is cancelled.
    void startScan();
    void cancelScan();
    // Makes the plan from the scan result in a new task, then shows the preview.
    void generatePreview();
    // Carries the plan out in a new task, then shows the completion. Inert while a run is going.
    void executePlan();
    // Asks the running execution to stop; the progress step shows it stopping until the engine
    // returns what it did, and then the completion.
    void cancelExecution();
    // Checks the manifest's moves against the disk on a worker, then shows the result.
    void verifyIntegrity();
    // Asks "Delete Empty Folders?" about the source folder; nothing is removed before the
    // answer. Inert without a source folder.
    void requestDeleteEmptySourceFolders();
    // The confirmation's answer: "Delete" removes the emptied folders, "Cancel" keeps them.
    void answerDeleteConfirmation(bool confirmed);
    // Removes the empty folders left in the source folder, on a worker, and records them in the
    // run's manifest. Only the confirmation calls it.
    void deleteEmptySourceFolders();
    // Stops a running execution and waits until the engine has returned: for quitting, so that
    // no file is left half-moved.
    void stopAndAwaitExecution();
    // Starts the wizard over; running work is not cancelled.
    void resetWizard();
    // Takes over a system chosen from the application's menu.
    void applyPendingSystem(AppState& appState);

    // "All 120 files verified successfully. No issues found." and the like.
    static QString verificationMessage(std::int64_t total, std::int64_t missing);
    // The error alert's text for a run that stopped with `failure`.
    static QString executionFailureMessage(const ExecutionFailure& failure);

Q_SIGNALS:
    void currentStepChanged();
    void highestCompletedStepChanged();
    void sourceFolderChanged();
    void destinationFolderChanged();
    void organizeInPlaceChanged();
    void configChanged();
    void scanResultChanged();
    void planChanged();
    void scanProgressChanged();
    void isGeneratingPreviewChanged();
    void errorChanged();
    void planIndexChanged();
    void manifestChanged();
    void executionProgressChanged();
    // isExecuting, isStoppingExecution or executionEnding changed.
    void executionStateChanged();
    void verificationChanged();
    void deleteConfirmationChanged();

private:
    using ScanOutcome = OrganizeWizardEngine::ScanOutcome;

    // The newest report of one run, written by its worker and read by the timer.
    template <class Report>
    struct ProgressMailbox {
        std::mutex mutex;
        std::optional<Report> latest;

        void put(const Report& report)
        {
            const std::lock_guard lock(mutex);
            latest = report;
        }
        std::optional<Report> take()
        {
            const std::lock_guard lock(mutex);
            return std::exchange(latest, std::nullopt);
        }
    };

    void setCurrentStep(OrganizeStep step);
    void setHighestCompletedStep(OrganizeStep step);
    void setScanResult(std::shared_ptr<const ScanResult> result);
    void setPlan(std::shared_ptr<const OrganizationPlan> plan,
                 std::shared_ptr<const PlanPreviewIndex> index);
    void setManifest(std::shared_ptr<const RollbackManifest> manifest);
    void setExecutionProgress(std::optional<ExecutionProgress> progress);
    void showNewestExecutionReport();
    void executionFinished(const OrganizationConfig& planConfig, ExecutionOutcome outcome);
    void updateProgressTimer();
    void setScanProgress(std::optional<ScanProgress> progress);
    void setGeneratingPreview(bool generating);
    void setError(std::optional<QString> message, bool show);
    void setShowDeleteConfirmation(bool show);
    void showNewestReport();
    void scanFinished(std::uint64_t run, const QUrl& folder, ScanOutcome outcome);
    void stopScan();

    std::unique_ptr<OrganizeWizardEngine> m_engine;
    OrganizeStep m_currentStep = OrganizeStep::selectFolder;
    OrganizeStep m_highestCompletedStep = OrganizeStep::selectFolder;
    std::optional<QUrl> m_sourceFolder;
    std::optional<QUrl> m_destinationFolder;
    bool m_organizeInPlace = false;
    OrganizationConfig m_config;
    std::shared_ptr<const ScanResult> m_scanResult;
    std::shared_ptr<const OrganizationPlan> m_plan;
    std::optional<ScanProgress> m_scanProgress;
    bool m_isGeneratingPreview = false;
    std::optional<QString> m_errorMessage;
    bool m_showError = false;

    // The running scan: its stop request and its reports. Only the newest run's reports,
    // result and error apply.
    std::optional<std::stop_source> m_scan;
    std::shared_ptr<ProgressMailbox<ScanProgress>> m_mailbox;
    QUrl m_scannedFolder;
    std::uint64_t m_scanRun = 0;
    std::uint64_t m_planRun = 0;

    std::shared_ptr<const PlanPreviewIndex> m_planIndex;
    std::shared_ptr<const RollbackManifest> m_manifest;
    std::optional<ExecutionProgress> m_executionProgress;
    bool m_isExecuting = false;
    bool m_isStoppingExecution = false;
    ExecutionEnding m_executionEnding;
    bool m_showVerifySuccess = false;
    QString m_verifyMessage;
    bool m_showDeleteConfirmation = false;
    // The running execution: its stop request, its reports and the engine's future.
    std::optional<std::stop_source> m_execution;
    std::shared_ptr<ProgressMailbox<ExecutionProgress>> m_executionMailbox;
    QFuture<ExecutionOutcome> m_executionFuture;

    QTimer m_progressTimer;
};

} // namespace orvanta
