/*
 * Carries the undo and deletion of stored runs through a queue of alerts: a request notes its
 * target and queues a question, and answerAlert starts the work when the acting button is chosen.
 * Listing, reading and undoing run on workers, whose results come back through whenFinished, while
 * a running undo's progress goes through shared atomics that a timer polls. The stop source in
 * m_rollback also marks that an undo is running. rollbackFinished clears it, decides whether the
 * entry is kept, queues the outcome as an alert and, unless the undo failed, lists the store
 * again.
 */
#include "organizer/organization_history_state.h"

#include "common/medium_date_text.h"
#include "common/when_finished.h"

#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

const QString kKeptSentence = u"The history entry was kept, so you can try again."_s;

// What one undo worker brings back.
struct UndoRun {
    RollbackService::RollbackOutcome outcome;
    // Stays 0 when the manifest could not be read. Otherwise rollbackFinished compares it with
    // succeeded plus skipped to tell whether moves were left over.
    std::int64_t total = 0;
};

} // namespace

QString folderName(const QUrl& folder)
{
    QString path = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    // "/Volumes/Photos/" loses its last slash and gives "Photos". The size test keeps a lone "/"
    // from being chopped, and the result is then empty. A path without any slash is returned
    // whole, since lastIndexOf gives -1.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString historyTimeText(const QDateTime& timestamp)
{
    return mediumDateShortTimeText(timestamp);
}

QString rollbackConfirmationMessage(const ManifestSummary& target)
{
    return u"This will reverse all "_s + QString::number(target.moveCount) +
           u" file moves from the "_s + historyTimeText(target.timestamp) + u" operation."_s;
}

QString unreachableWarningMessage(const ManifestSummary& target)
{
    return u"The destination folder \""_s + folderName(target.destinationFolder) +
           u"\" is not currently accessible. The drive may be ejected or renamed.\n\n"_s
           u"Files that can't be found will be silently skipped. Connect the drive and try "_s
           u"again for a complete rollback."_s;
}

HistoryAlert resultAlert(const std::optional<RollbackReport>& report)
{
    HistoryAlert alert;
    alert.kind = HistoryAlert::Kind::result;
    alert.buttons = {u"OK"_s};
    alert.actionButton = 0;
    if (!report) {
        alert.title = u"Rollback Complete"_s;
        return alert;
    }
    const std::int64_t s = report->result.succeeded;
    const std::int64_t k = report->result.skipped;
    const QString notFound =
        QString::number(k) +
        u" could not be found — they may have been moved or deleted after organizing."_s;
    // Tested before the counts, so an undo stopped after nothing but skipped files reads as
    // stopped, not as failed. It counts against the whole manifest: 6 restored of 10 moves with 1
    // skipped gives "6 of 10", then the sentence for the 1.
    if (report->stopped) {
        alert.title = u"Rollback Stopped"_s;
        alert.message = QString::number(s) + u" of "_s + QString::number(report->total) +
                        u" files were restored before the undo was stopped."_s;
        if (k > 0)
            alert.message += u' ' + notFound;
    } else if (s == 0 && k > 0) {
        alert.title = u"Rollback Failed"_s;
        alert.message = u"No files could be restored. The files may have been moved or the "_s
                        u"drive may be offline."_s;
    } else if (k > 0) {
        alert.title = u"Rollback Partially Complete"_s;
        // Here the whole is what was handled: 7 restored and 3 skipped give "7 of 10".
        alert.message = QString::number(s) + u" of "_s + QString::number(s + k) +
                        u" files were restored. "_s + notFound;
    } else {
        alert.title = u"Rollback Complete"_s;
        alert.message = u"All "_s + QString::number(s) +
                        u" files were successfully restored to their original locations."_s;
    }
    if (report->kept)
        alert.message += u' ' + kKeptSentence;
    return alert;
}

OrganizationHistoryState::OrganizationHistoryState(QObject* parent)
    : OrganizationHistoryState(FileOps::system(), parent)
{
}

// A null `ops` falls back to the system's operations. The service is built from m_ops, not from
// `ops`, which has been moved from by then; this relies on m_ops being declared before
// m_rollbackService.
OrganizationHistoryState::OrganizationHistoryState(std::shared_ptr<FileOps> ops, QObject* parent)
    : QObject(parent)
    , m_ops(ops ? std::move(ops) : FileOps::system())
    , m_rollbackService(m_ops)
{
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &OrganizationHistoryState::showNewestReport);
}

OrganizationHistoryState::~OrganizationHistoryState()
{
    shutdown();
}

void OrganizationHistoryState::shutdown()
{
    // The stop must be requested before the wait, or the wait would last for the whole undo. A
    // second call, such as the destructor's after an explicit shutdown, finds nothing left to wait
    // for.
    if (m_rollback)
        m_rollback->request_stop();
    // The undo ends after its current move and tidies the folders it may; its result has
    // nobody left to show it.
    m_rollbackTask.waitForFinished();
}

std::optional<HistoryAlert> OrganizationHistoryState::alert() const
{
    if (m_alerts.isEmpty())
        return std::nullopt;
    return m_alerts.first();
}

// The pointer goes into m_entries and dies when a reload replaces the list, so code that outlives
// the call copies the summary instead.
const HistoryEntry* OrganizationHistoryState::entry(const QUuid& id) const
{
    for (const HistoryEntry& entry : m_entries)
        if (entry.summary.id == id)
            return &entry;
    return nullptr;
}

void OrganizationHistoryState::pushAlert(HistoryAlert alert)
{
    m_alerts.append(std::move(alert));
    // Only an alert that becomes the first changes what is shown. One queued behind another is
    // announced by answerAlert when its turn comes.
    if (m_alerts.size() == 1)
        Q_EMIT alertChanged();
}

void OrganizationHistoryState::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT loadingChanged();
}

void OrganizationHistoryState::setProgress(
    std::optional<std::pair<std::int64_t, std::int64_t>> progress)
{
    // Timer ticks that bring no new count end here without a signal.
    if (m_rollbackProgress == progress)
        return;
    m_rollbackProgress = progress;
    Q_EMIT rollbackProgressChanged();
}

void OrganizationHistoryState::reload()
{
    // Numbers each listing. With two reloads in flight, the first returns as 1, finds m_loadRun at
    // 2 and is dropped, and loading stays on until the second arrives.
    const std::uint64_t run = ++m_loadRun;
    setLoading(true);
    whenFinished(QtConcurrent::run(
                     [store = m_rollbackService] { return ManifestSummaryIndex(store).load(); }),
                 this, [this, run](QList<HistoryEntry> entries) {
                     if (run != m_loadRun)
                         return; // a newer listing is on its way
                     m_hasLoaded = true;
                     setLoading(false);
                     if (entries != m_entries) {
                         m_entries = std::move(entries);
                         Q_EMIT entriesChanged();
                     }
                 });
}

void OrganizationHistoryState::requestUndo(const QUuid& id)
{
    const HistoryEntry* row = entry(id);
    if (!row || row->inProgress || isRollingBack())
        return;
    // Set before the workers start, because the reply of the reachability test is matched against
    // it.
    m_rollbackTarget = row->summary;
    // An undo reads its whole manifest; that happens now, not after the answer.
    m_preparedUndo =
        QtConcurrent::run([store = m_rollbackService, ops = m_ops, id = row->summary.id] {
            auto prepared = std::make_shared<PreparedUndo>();
            prepared->id = id;
            // The status is taken before the manifest is read. A change during the read then shows
            // as a difference when startRollback compares again, and the early copy is not used.
            if (auto status = ops->status(store.manifestPath(id)))
                prepared->status = *status;
            prepared->manifest = store.readManifest(id);
            return std::shared_ptr<const PreparedUndo>(std::move(prepared));
        });
    // The destination is looked at again now, away from the GUI thread: a drive that went
    // away can make the test hang.
    whenFinished(QtConcurrent::run([ops = m_ops, target = row->summary] {
                     return destinationReachable(*ops, target);
                 }),
                 this, [this, target = row->summary](bool reachable) {
                     // A reply for an earlier row is dropped: after requests for A and then B, the
                     // answer about A finds B as the target and raises no alert.
                     if (m_rollbackTarget != target || isRollingBack())
                         return;
                     HistoryAlert alert;
                     alert.buttons = {u"Cancel"_s, reachable ? u"Undo"_s : u"Try Anyway"_s};
                     alert.cancelButton = 0;
                     alert.actionButton = 1;
                     alert.destructive = true;
                     if (reachable) {
                         alert.kind = HistoryAlert::Kind::rollbackConfirmation;
                         alert.title = u"Undo Organization?"_s;
                         alert.message = rollbackConfirmationMessage(target);
                     } else {
                         alert.kind = HistoryAlert::Kind::unreachableWarning;
                         alert.title = u"Drive May Be Offline"_s;
                         alert.message = unreachableWarningMessage(target);
                     }
                     pushAlert(std::move(alert));
                 });
}

void OrganizationHistoryState::startRollback()
{
    if (!m_rollbackTarget || isRollingBack())
        return;
    const ManifestSummary target = *m_rollbackTarget;
    // From here isRollingBack() is true, which shuts out a second start. Each undo needs a new
    // stop source, since a requested stop cannot be withdrawn.
    m_rollback.emplace();
    // A new mailbox starts with handled at -1, so no count of an earlier undo can show. The worker
    // shares its ownership and may outlive m_mailbox.
    m_mailbox = std::make_shared<Mailbox>();
    setProgress(std::nullopt);
    m_rollbackReport.reset();
    Q_EMIT rollingBackChanged();

    auto prepared = std::exchange(m_preparedUndo, {});
    auto task = QtConcurrent::run([store = m_rollbackService, ops = m_ops, id = target.id, prepared,
                                   mailbox = m_mailbox, stop = m_rollback->get_token()] {
        UndoRun run;
        // Only an undo reads a whole manifest: the one read during the confirmation, unless
        // the file changed since.
        std::optional<RollbackManifest> manifest;
        if (prepared.isValid()) {
            // Waits for the early read if it is still running. This blocks the worker, not the GUI
            // thread.
            const std::shared_ptr<const PreparedUndo> early = prepared.result();
            const auto now = ops->status(store.manifestPath(id));
            // A file put in place by renaming has another inode, and a rewrite of equal length
            // still changes the modification time. Any difference, or a status that cannot be
            // read, leads to a new read below.
            if (early->id == id && early->manifest && early->status && now &&
                now->size == early->status->size && now->inode == early->status->inode &&
                now->modified.tv_sec == early->status->modified.tv_sec &&
                now->modified.tv_nsec == early->status->modified.tv_nsec)
                manifest = early->manifest;
        }
        if (!manifest)
            manifest = store.readManifest(id);
        if (!manifest) {
            run.outcome = std::unexpected(
                RollbackFailure{u"The history entry could not be read. It may have been "_s
                                u"removed or damaged."_s});
            return run;
        }
        run.total = manifest->moves.size();
        run.outcome = store.performRollback(
            *manifest,
            [&mailbox](std::int64_t handled, std::int64_t total) {
                mailbox->total.store(total, std::memory_order_relaxed);
                // Stored after the total and with release order: a reader that acquires this count
                // also sees the total that belongs to it.
                mailbox->handled.store(handled, std::memory_order_release);
            },
            stop);
        return run;
    });
    // Keeps an untyped handle to the same run, for shutdown to wait on.
    m_rollbackTask = QFuture<void>(task);
    whenFinished(task, this, [this, target](UndoRun run) {
        rollbackFinished(target, std::move(run.outcome), run.total);
    });
    m_progressTimer.start();
}

void OrganizationHistoryState::showNewestReport()
{
    if (!m_mailbox)
        return;
    const std::int64_t handled = m_mailbox->handled.load(std::memory_order_acquire);
    // Still -1: the worker has reported nothing yet, so the progress stays unset.
    if (handled < 0)
        return;
    setProgress(std::pair{handled, m_mailbox->total.load(std::memory_order_relaxed)});
}

void OrganizationHistoryState::cancelRollback()
{
    // Only asks. The undo counts as running until rollbackFinished gets its result.
    if (m_rollback)
        m_rollback->request_stop();
}

void OrganizationHistoryState::rollbackFinished(const ManifestSummary& target,
                                                RollbackService::RollbackOutcome outcome,
                                                std::int64_t total)
{
    m_progressTimer.stop();
    // Must be read before the reset below discards the stop source.
    const bool stopRequested = m_rollback && m_rollback->stop_requested();
    m_rollback.reset();
    m_mailbox.reset();
    if (!outcome) {
        // The entry stays for another try; the progress keeps its last value, unshown.
        m_errorMessage = outcome.error().userMessage();
        Q_EMIT rollingBackChanged();
        HistoryAlert alert;
        alert.kind = HistoryAlert::Kind::error;
        alert.title = u"Error"_s;
        alert.message =
            m_errorMessage->isEmpty() ? u"An error occurred during rollback."_s : *m_errorMessage;
        alert.buttons = {u"OK"_s};
        alert.actionButton = 0;
        pushAlert(std::move(alert));
        return;
    }
    RollbackReport report;
    report.result = *outcome;
    report.total = total;
    const std::int64_t handled = outcome->succeeded + outcome->skipped;
    // A stop that came too late does not count: with 40 of 40 handled the undo is complete, with
    // 15 of 40 it was stopped.
    report.stopped = stopRequested && handled < total;
    // Only a complete undo ends the entry; whatever was left can be tried again, and a rerun
    // moves nothing twice.
    report.kept = handled < total || outcome->skipped > 0;
    // Deleted before the reload at the end, so that the new listing no longer has the row.
    if (!report.kept)
        m_rollbackService.deleteManifest(target.id);
    setProgress(std::nullopt);
    m_rollbackReport = report;
    Q_EMIT rollingBackChanged();
    pushAlert(resultAlert(report));
    reload();
}

void OrganizationHistoryState::requestDelete(const QUuid& id)
{
    const HistoryEntry* row = entry(id);
    if (!row || row->inProgress)
        return;
    // Other rows can still be deleted while an undo runs.
    if (isRollingBack() && m_rollbackTarget && m_rollbackTarget->id == id)
        return;
    m_deleteTarget = row->summary;
    HistoryAlert alert;
    alert.kind = HistoryAlert::Kind::deleteConfirmation;
    alert.title = u"Delete History Entry?"_s;
    alert.message = u"This will remove the history entry. You will no longer be able to undo "_s
                    u"this organization operation."_s;
    alert.buttons = {u"Cancel"_s, u"Delete"_s};
    alert.cancelButton = 0;
    alert.actionButton = 1;
    alert.destructive = true;
    pushAlert(std::move(alert));
}

// Repeats the tests of requestDelete, because a reload may have changed the row while the question
// was open. A target that is no longer listed passes them and is still deleted.
void OrganizationHistoryState::deleteTarget()
{
    if (!m_deleteTarget)
        return;
    // Only the record goes; the organised files stay where they are.
    if (const HistoryEntry* row = entry(m_deleteTarget->id); row && row->inProgress)
        return;
    if (isRollingBack() && m_rollbackTarget && m_rollbackTarget->id == m_deleteTarget->id)
        return;
    m_rollbackService.deleteManifest(m_deleteTarget->id);
    reload();
}

void OrganizationHistoryState::answerAlert(int index)
{
    if (m_alerts.isEmpty())
        return;
    const HistoryAlert answered = m_alerts.takeFirst();
    // An index other than the acting button's counts as a refusal. The target of a refused
    // question stays set until the next request replaces it.
    const bool acted = index == answered.actionButton;
    switch (answered.kind) {
    case HistoryAlert::Kind::rollbackConfirmation:
    case HistoryAlert::Kind::unreachableWarning:
        if (acted)
            startRollback();
        break;
    case HistoryAlert::Kind::deleteConfirmation:
        if (acted)
            deleteTarget();
        break;
    case HistoryAlert::Kind::result:
        // The report lasts as long as its alert, whichever button closes it.
        m_rollbackReport.reset();
        break;
    case HistoryAlert::Kind::error:
        break;
    }
    // Sent after every answer, so that the view reads alert() again and shows the next one waiting
    // or none.
    Q_EMIT alertChanged();
}

} // namespace orvanta
