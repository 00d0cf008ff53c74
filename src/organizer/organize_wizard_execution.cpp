// The wizard's execution, its verification and the removal of emptied folders.

#include "common/observable.h"
#include "common/when_finished.h"
#include "organizer/organize_wizard_state.h"

#include <QtConcurrent>

namespace orvanta {

QString OrganizeWizardState::verificationMessage(std::int64_t total, std::int64_t missing)
{
    if (missing == 0)
        return QStringLiteral("All %1 files verified successfully. No issues found.").arg(total);
    return QStringLiteral("Verified %1 of %2 files. Found %3 issue(s): %3 missing file(s).")
        .arg(total - missing)
        .arg(total)
        .arg(missing);
}

QString OrganizeWizardState::executionFailureMessage(const ExecutionFailure& failure)
{
    QString message = failure.userMessage();
    // What the run did before it failed is in the history; the user must know it can be undone.
    if (failure.savedManifest && !failure.savedManifest->moves.isEmpty()) {
        if (!message.isEmpty())
            message += QStringLiteral("\n\n");
        message += QStringLiteral("%1 files were already organized. You can undo them from the "
                                  "Organization History.")
                       .arg(failure.savedManifest->moves.size());
    }
    return message;
}

void OrganizeWizardState::executePlan()
{
    // One execution at a time: a second one would race the first over the same files.
    if (!m_plan || !m_sourceFolder || m_isExecuting)
        return;
    const QUrl source = *m_sourceFolder;
    const QUrl destination = effectiveDestination();
    const OrganizationConfig planConfig = m_plan->config;
    goToStep(OrganizeStep::execute);

    std::stop_source stop;
    m_execution = stop;
    auto mailbox = std::make_shared<ProgressMailbox<ExecutionProgress>>();
    m_executionMailbox = mailbox;
    // An earlier run's last report would read as this run's progress.
    setExecutionProgress(std::nullopt);
    m_isExecuting = true;
    m_isStoppingExecution = false;
    Q_EMIT executionStateChanged();

    m_executionFuture = m_engine->execute(
        m_plan, source, destination,
        [mailbox](const ExecutionProgress& report) { mailbox->put(report); }, stop.get_token());
    updateProgressTimer();
    whenFinished(m_executionFuture, this, [this, planConfig](ExecutionOutcome outcome) {
        executionFinished(planConfig, std::move(outcome));
    });
}

void OrganizeWizardState::showNewestExecutionReport()
{
    if (!m_executionMailbox)
        return;
    if (std::optional<ExecutionProgress> report = m_executionMailbox->take())
        setExecutionProgress(std::move(report));
}

void OrganizeWizardState::executionFinished(const OrganizationConfig& planConfig,
                                            ExecutionOutcome outcome)
{
    // The last report comes before the result.
    showNewestExecutionReport();
    m_executionMailbox.reset();
    m_execution.reset();
    updateProgressTimer();
    m_isExecuting = false;
    m_isStoppingExecution = false;

    if (!outcome) {
        Q_EMIT executionStateChanged();
        const QString message = executionFailureMessage(outcome.error());
        setError(message.isEmpty() ? std::nullopt : std::optional(message), true);
        goToStep(OrganizeStep::preview);
        return;
    }

    ExecutionReport& report = *outcome;
    m_executionEnding = {report.cancelled, report.failedFiles, report.saved};
    Q_EMIT executionStateChanged();
    setManifest(std::make_shared<const RollbackManifest>(std::move(report.manifest)));
    goToStep(OrganizeStep::done);

    // The verification the settings ask for follows a run that went to its end. The removal of
    // emptied source folders is never offered by itself: only the completion's button asks it,
    // so that no key meant for another alert leads to that question.
    if (report.cancelled)
        return;
    if (planConfig.verifyIntegrityAfter)
        verifyIntegrity();
}

void OrganizeWizardState::cancelExecution()
{
    if (!m_isExecuting || m_isStoppingExecution)
        return;
    if (m_execution)
        m_execution->request_stop();
    m_isStoppingExecution = true;
    Q_EMIT executionStateChanged();
}

void OrganizeWizardState::stopAndAwaitExecution()
{
    if (m_execution)
        m_execution->request_stop();
    if (m_executionFuture.isValid() && !m_executionFuture.isFinished())
        m_executionFuture.waitForFinished();
}

void OrganizeWizardState::verifyIntegrity()
{
    if (!m_manifest)
        return;
    const std::shared_ptr<const RollbackManifest> manifest = m_manifest;
    whenFinished(QtConcurrent::run([manifest] { return verifyManifestMoves(*manifest); }), this,
                 [this](VerificationCounts counts) {
                     m_verifyMessage = verificationMessage(counts.total, counts.missing);
                     m_showVerifySuccess = true;
                     Q_EMIT verificationChanged();
                 });
}

void OrganizeWizardState::dismissVerification()
{
    if (!m_showVerifySuccess)
        return;
    m_showVerifySuccess = false;
    Q_EMIT verificationChanged();
}

void OrganizeWizardState::setShowDeleteConfirmation(bool show)
{
    if (setObservable(m_showDeleteConfirmation, show))
        Q_EMIT deleteConfirmationChanged();
}

void OrganizeWizardState::requestDeleteEmptySourceFolders()
{
    if (m_sourceFolder)
        setShowDeleteConfirmation(true);
}

void OrganizeWizardState::answerDeleteConfirmation(bool confirmed)
{
    if (!m_showDeleteConfirmation)
        return;
    setShowDeleteConfirmation(false);
    if (confirmed)
        deleteEmptySourceFolders();
}

void OrganizeWizardState::deleteEmptySourceFolders()
{
    if (!m_sourceFolder)
        return;
    // A folder the engine cannot remove simply stays; a removal the history could not record
    // is told, since the undo would make those folders again without their permissions.
    whenFinished(m_engine->deleteEmptyFolders(*m_sourceFolder, m_manifest), this,
                 [this](OrganizeWizardEngine::EmptyFolderRemoval removal) {
                     if (removal.recordError)
                         setError(*removal.recordError, true);
                 });
}

} // namespace orvanta
