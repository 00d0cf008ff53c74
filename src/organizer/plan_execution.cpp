// OrganizationEngine::execute and the organise log: a plan carried out on disk, journalled so
// that no file is lost whatever stops the run.

#include "organizer/file_transfer.h"
#include "organizer/folder_guard.h"
#include "organizer/operation_journal.h"
#include "organizer/organization_engine.h"
#include "organizer/scoped_folder_access.h"
#include "platform/bookmarks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent>

#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// Transfers announced in the journal with one flush.
constexpr qsizetype kBatch = 64;

// Gives an empty string for a URL that is not local, which callers test for. Cleaning turns
// "/a//b/../c" into "/a/c", so that paths can be compared as strings and used as keys.
QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

std::pair<QString, QString> splitExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at the very start does not begin an extension: ".nomedia" stays whole and is numbered
    // as ".nomedia-2".
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

// "IMG.jpg" with 2 gives "IMG-2.jpg".
QString numberedName(const QString& name, int number)
{
    const auto [base, extension] = splitExtension(name);
    const QString stem = base + u'-' + QString::number(number);
    return extension.isEmpty() ? stem : stem + u'.' + extension;
}

// True for a single path component. A slash or ".." could lead out of the target folder, and a NUL
// would cut the path short in a system call.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// The temporary name lies in the target's own folder and so on the same volume. "/out/a.jpg" gives
// "/out/.a.jpg.orvanta-", a random hexadecimal number and ".tmp"; the number keeps leftovers of
// other runs from clashing.
QString temporaryBeside(const QString& target)
{
    const QString name = target.mid(target.lastIndexOf(u'/') + 1);
    return parentPath(target) + u"/."_s + name + u".orvanta-"_s +
           QString::number(QRandomGenerator::global()->generate64(), 16) + u".tmp"_s;
}

// Whether the file on disk is still the one the scan analysed.
bool matches(const ItemStatus& status, const FileStamp& stamp)
{
    if (!status.isRegular() || status.size != stamp.size)
        return false;
    // Without a recorded modification date the size alone decides.
    return !stamp.modified || status.modifiedDate() == stamp.modified->toUTC();
}

QString modeWord(OrganizationConfig::OperationMode mode)
{
    return mode == OrganizationConfig::OperationMode::move ? u"move"_s : u"copy"_s;
}

// One run of execute: the plan, the disk, and what has been done so far.
class Execution {
public:
    // Keeps references to the engine, the plan and the progress handler, so all three must outlive
    // the object. m_ops is declared before m_transfer because the transfer is built from it.
    Execution(const OrganizationEngine& engine, const OrganizationPlan& plan, QString destination,
              const OrganizationEngine::ExecutionProgressHandler& progress, std::stop_token stop)
        : m_engine(engine)
        , m_ops(engine.fileOps())
        , m_plan(plan)
        , m_destination(std::move(destination))
        , m_progress(progress)
        , m_stop(std::move(stop))
        , m_transfer(m_ops)
        , m_moveMode(plan.config.operationMode == OrganizationConfig::OperationMode::move)
    {
    }

    ExecutionOutcome run(RollbackManifest manifest, const ItemStatus& destinationStatus);

private:
    // One included move as prepare() leaves it. A set `source` is the go-ahead for the transfer;
    // without it, `problem`, `mainStayed` or `movedAlready` tells why nothing is done.
    struct Step {
        qsizetype index = 0; // in the plan
        bool isSidecar = false;
        QString from;
        QString folder; // relative to the destination
        QString target;
        QString temporary;
        std::optional<ItemStatus> source;
        QString problem;         // why the file is not transferred, found before the journal entry
        bool mainStayed = false; // a sidecar whose main file was not transferred: it stays too
        // A sidecar that two files share and that went along with the first of them: moved.
        bool movedAlready = false;
        // Links the transfer's journal entry to its later verified or failed entry; 0 when the
        // transfer was never announced.
        int number = 0;
    };

    // Starts the journal and saves the manifest as it stands, before the first change.
    FileResult<> begin();
    FileResult<> announce(const QJsonObject& entry);
    FileResult<> flush();
    void prepare(Step& step, const PlannedMove& move, QSet<QString>& reserved);
    // Ends the run with an error, the work so far saved for the undo.
    ExecutionOutcome stopWith(std::optional<OrganizationError> error, const QString& message);
    void finishManifest();
    void removeDuplicates(const QSet<QString>& handled, bool cancelled);
    void logFailure(const QString& what, const QString& path, const QString& message);

    const OrganizationEngine& m_engine;
    FileOps& m_ops;
    const OrganizationPlan& m_plan;
    QString m_destination;
    const OrganizationEngine::ExecutionProgressHandler& m_progress;
    std::stop_token m_stop;
    FileTransfer m_transfer;
    bool m_moveMode;

    // Optional because it is built only in run(), once the destination's device and volume are
    // known.
    std::optional<FolderGuard> m_guard;
    OperationJournal m_journal;
    RollbackManifest m_manifest;
    // True once both the journal and the stored manifest exist; the ways out of the run use it to
    // know whether there is a record to close.
    bool m_begun = false;
    bool m_stranded = false; // a file waits under a temporary name: the journal must stay
    std::int64_t m_failed = 0;
    int m_number = 0;
    // The final name of each main file that went, by plan index; its sidecars follow it.
    QHash<qsizetype, QString> m_mainFinalBase;
    // Sidecars this run has moved: a sidecar shared by two files goes with the first.
    QSet<QString> m_movedSidecars;
};

// Called through announce() just before the first change, so a run that never gets that far leaves
// no record. Later calls return at once.
FileResult<> Execution::begin()
{
    if (m_begun)
        return {};
    const QString journalPath = m_engine.rollbackService.journalPath(m_manifest.id);
    // The first entry carries the whole manifest, so the journal can stand in for the stored one
    // if saving that fails later.
    auto started = OperationJournal::start(
        m_ops, journalPath,
        QJsonObject{{u"k"_s, u"execute"_s}, {u"manifest"_s, toJson(m_manifest)}});
    if (!started)
        return std::unexpected(started.error());
    m_journal = std::move(*started);
    if (auto saved = m_engine.rollbackService.saveManifest(m_manifest); !saved) {
        // Nothing on disk has been changed yet, so the journal is not needed. m_begun stays false,
        // and a later announcement would start afresh.
        m_journal.finish();
        return saved;
    }
    m_begun = true;
    return {};
}

// Only queues the entry. The caller must flush() before it touches the disk, or a crash could
// leave a change without a record.
FileResult<> Execution::announce(const QJsonObject& entry)
{
    if (auto begun = begin(); !begun)
        return begun;
    m_journal.add(entry);
    return {};
}

// Does nothing when no journal was started or no entry waits, so callers need not check first.
FileResult<> Execution::flush()
{
    if (!m_begun || !m_journal.hasPending())
        return {};
    return m_journal.flush();
}

// Counts as well as logs: m_failed becomes the failedFiles of the outcome, so call it once per
// failed file.
void Execution::logFailure(const QString& what, const QString& path, const QString& message)
{
    ++m_failed;
    m_engine.writeLog(u"Failed to "_s + what + u' ' + path + u": "_s + message);
}

void Execution::prepare(Step& step, const PlannedMove& move, QSet<QString>& reserved)
{
    step.from = localPath(move.sourceURL);
    step.isSidecar = move.sourceURL != move.analysis.sourceURL;
    if (step.from.isEmpty()) {
        step.problem = u"The file is not on this computer."_s;
        return;
    }
    // Checked before the disk is asked: the file is gone from its old place, and that would
    // otherwise be reported as a failure.
    if (step.isSidecar && m_movedSidecars.contains(step.from)) {
        step.movedAlready = true;
        return;
    }
    auto status = m_ops.status(step.from);
    if (!status) {
        step.problem = status.error().message();
        return;
    }
    // The move holds the main file's size and date, not the sidecar's, so for a sidecar only the
    // kind of file can be checked.
    if (step.isSidecar) {
        if (!status->isRegular()) {
            step.problem = u"The file is not a regular file."_s;
            return;
        }
    } else if (!matches(*status, FileStamp::of(move.analysis))) {
        step.problem = u"The file changed since it was scanned."_s;
        return;
    }
    // Set early, so each later exit that refuses the file has to reset it; run() transfers
    // whatever has a source.
    step.source = *status;

    QString name = move.newFilename;
    if (step.isSidecar) {
        // A sidecar takes its main file's final name; it stays when that file stayed.
        const auto base = m_mainFinalBase.constFind(step.index);
        if (base == m_mainFinalBase.constEnd()) {
            step.mainStayed = true;
            step.source.reset();
            return;
        }
        // The base is the name the main file really got on disk, which can differ from the plan:
        // if "IMG.jpg" became "IMG-2.jpg", the planned "IMG.xmp" becomes "IMG-2.xmp".
        name = *base + u'.' + splitExtension(move.newFilename).second;
    }
    // Both parts are checked before a path is built from them, because the plan's text alone would
    // otherwise decide where the run writes.
    if (!isPlainName(name) || !FolderGuard::isPlainRelativePath(move.destinationPath)) {
        step.problem = u"The planned place lies outside the destination."_s;
        step.source.reset();
        return;
    }
    step.folder = move.destinationPath;
    const QString folderPath =
        step.folder.isEmpty() ? m_destination : m_destination + u'/' + step.folder;

    // The first free name, on disk and among the names this batch has taken.
    QString candidate = folderPath + u'/' + name;
    // The batch is prepared before any of its files is moved, so the disk alone does not show
    // names just given out. With "a.jpg" on disk, a planned "a.jpg" becomes "a-2.jpg", and a
    // planned "a-2.jpg" in the same batch then becomes "a-2-2.jpg".
    for (int n = 2; m_ops.status(candidate) || reserved.contains(candidate); ++n)
        candidate = folderPath + u'/' + numberedName(name, n);
    reserved.insert(candidate);
    step.target = candidate;
    step.temporary = temporaryBeside(candidate);
}

// Finished transfers are not rolled back; they stay in the manifest so that the undo can reverse
// them.
ExecutionOutcome Execution::stopWith(std::optional<OrganizationError> error, const QString& message)
{
    ExecutionFailure failure;
    failure.error = std::move(error);
    failure.platformMessage = message;
    failure.failedFiles = m_failed;
    // If the run never began there is no stored record to update, and the failure carries no
    // manifest.
    if (m_begun) {
        finishManifest();
        if (m_engine.rollbackService.saveManifest(m_manifest)) {
            failure.savedManifest = m_manifest;
            // A stranded file still needs the journal even though the manifest is saved, so the
            // journal is released instead of finished.
            if (m_stranded)
                m_journal.release();
            else
                m_journal.finish();
        } else {
            // The journal holds the record; the store folds it in at its next load.
            m_journal.release();
        }
    }
    return std::unexpected(std::move(failure));
}

void Execution::finishManifest()
{
    // Replaces the time set at the start of the run with the time it ended.
    m_manifest.timestamp = QDateTime::currentDateTimeUtc();
}

// Moves the surplus copies to the trash, each only after its kept copy and the file itself have
// been compared with the scan. Needs the manifest's moves to be complete, since they tell where a
// moved kept copy is now.
void Execution::removeDuplicates(const QSet<QString>& handled, bool cancelled)
{
    // Where each kept copy is now: its new place after a move, else where it was.
    QHash<QString, QString> placeOf;
    // After a copy run the originals are still in place, so the map stays empty and each lookup
    // falls back to the old path.
    if (m_moveMode)
        for (const RollbackMove& move : std::as_const(m_manifest.moves))
            placeOf.insert(localPath(move.originalPath), localPath(move.newPath));

    for (const PlannedDuplicateRemoval& removal : m_plan.duplicatesToRemove) {
        const QString keeping = localPath(removal.keeping);
        // After a stop, only sets whose kept file the run had reached are handled. Reached
        // includes failed transfers; the check of the kept copy below still applies to those.
        if (cancelled && !handled.contains(keeping))
            continue;
        const QString keptAt = placeOf.value(keeping, keeping);
        auto kept = m_ops.status(keptAt);
        // A plan without a stamp falls back to the size, with no date to compare.
        const FileStamp keptStamp =
            removal.keepingStamp.value_or(FileStamp{removal.fileSize, std::nullopt});
        // Checked once per set: if the kept copy is missing or changed, none of its duplicates is
        // trashed, so the last good copy cannot be lost that way.
        const bool keptIntact = kept && matches(*kept, keptStamp);

        for (qsizetype i = 0; i < removal.removing.size(); ++i) {
            const QString path = localPath(removal.removing[i]);
            if (path.isEmpty())
                continue;
            auto status = m_ops.status(path);
            if (!status)
                continue; // already gone
            const FileStamp stamp = i < removal.removingStamps.size()
                                        ? removal.removingStamps[i]
                                        : FileStamp{removal.fileSize, std::nullopt};
            if (!keptIntact || !matches(*status, stamp)) {
                logFailure(u"trash duplicate"_s, path,
                           u"The file or its kept copy changed since the scan."_s);
                continue;
            }
            // Flushed for each file, not in batches, so that the entry is written before the file
            // goes. If it cannot be recorded, the file stays.
            if (auto announced = announce(OperationJournal::trashEntry(path, *status));
                !announced || !flush()) {
                logFailure(u"trash duplicate"_s, path, u"It could not be recorded."_s);
                continue;
            }
            auto trashed = m_ops.moveToTrash(path);
            if (!trashed) {
                logFailure(u"trash duplicate"_s, path, trashed.error().message());
                continue;
            }
            // The trash may not report where it put the file; the manifest then records the
            // removal without a place.
            const std::optional<QUrl> inTrash =
                *trashed ? std::optional<QUrl>(QUrl::fromLocalFile(**trashed)) : std::nullopt;
            // Not flushed here: it goes out with the next flush, and the manifest gets the same
            // fact in the next line.
            m_journal.add(OperationJournal::trashedEntry(path, *trashed));
            m_manifest.deletedDuplicates.append({removal.removing[i], inTrash});
        }
    }
}

// Makes the planned folders, transfers the files in journalled batches, trashes duplicates and
// then saves the manifest. Single files that fail are logged and passed over; a full disk, an
// unusable folder or a journal that cannot be written ends the run through stopWith().
ExecutionOutcome Execution::run(RollbackManifest manifest, const ItemStatus& destinationStatus)
{
    m_manifest = std::move(manifest);
    m_guard.emplace(m_ops, m_destination, destinationStatus.device, m_manifest.destinationVolume);
    // Every folder level the run makes is on record before it is made, intermediate ones too,
    // so that the undo can take away all of those it leaves empty.
    const auto announceFolder = [this](const QString& path) -> FileResult<> {
        if (auto announced = announce(OperationJournal::folderEntry(path)); !announced)
            return announced;
        return flush();
    };
    const auto recordFolders = [this](const QStringList& made) {
        for (const QString& path : made)
            m_manifest.createdFolders.append(QUrl::fromLocalFile(path));
    };

    // Planned folders; each is announced before it is made.
    for (const QString& relative : m_plan.foldersToCreate) {
        // The plan's path is checked before use, so that a folder with ".." in it cannot be made
        // outside the destination.
        if (!FolderGuard::isPlainRelativePath(relative))
            return stopWith(std::nullopt,
                            u"“%1” is not a folder inside the destination."_s.arg(relative));
        auto made = m_guard->ensure(relative, announceFolder);
        if (!made) {
            // A full disk gets its own error; other failures pass on the system's message.
            if (made.error().isDiskFull())
                return stopWith(OrganizationError::diskFull(), {});
            return stopWith(std::nullopt, made.error().message());
        }
        // Only the levels made by this call are recorded, so the undo leaves folders alone that
        // existed before.
        recordFolders(*made);
    }

    std::vector<qsizetype> included;
    ExecutionProgress report;
    for (qsizetype i = 0; i < m_plan.moves.size(); ++i) {
        if (!m_plan.moves[i].isIncluded)
            continue;
        included.push_back(i);
        // A sidecar counts with its main file's size, the only one its move holds. The processed
        // bytes below add the same value, so both sums agree at the end.
        report.totalBytes += m_plan.moves[i].analysis.fileSize;
    }
    report.totalFiles = std::int64_t(included.size());

    // Which main file each sidecar follows: the nearest main file before it in the plan.
    QHash<qsizetype, qsizetype> mainOf;
    // Runs over all moves, also excluded ones: a sidecar whose main file is excluded finds no
    // final name and stays. For the moves A, A's sidecar, B the map holds 1 to 0. The id check
    // keeps a sidecar from following an unrelated file.
    for (qsizetype i = 0, main = -1; i < m_plan.moves.size(); ++i) {
        const PlannedMove& move = m_plan.moves[i];
        if (move.sourceURL == move.analysis.sourceURL)
            main = i;
        else if (main >= 0 && m_plan.moves[main].analysis.id == move.analysis.id)
            mainOf.insert(i, main);
    }

    // The source paths the loop has reached, whatever came of them; after a stop they limit which
    // duplicates are removed.
    QSet<QString> handled;
    bool cancelled = false;
    std::size_t next = 0;
    while (next < included.size() && !cancelled) {
        // Prepared and announced together, with one flush. A sidecar waits for its main file's
        // final name, so a batch ends before one.
        std::vector<Step> batch;
        QSet<QString> reserved;
        // 200 main files without sidecars make batches of 64, 64, 64 and 8.
        for (; next < included.size() && qsizetype(batch.size()) < kBatch; ++next) {
            const qsizetype index = included[next];
            const PlannedMove& move = m_plan.moves[index];
            const bool sidecar = move.sourceURL != move.analysis.sourceURL;
            // Leaves `next` where it is, so the sidecar opens the next batch, after its main file
            // has been transferred.
            if (sidecar && !batch.empty())
                break;
            Step step;
            // prepare() looks up the main file's final name under this index. -1 is never a key,
            // so a sidecar without a main file stays.
            step.index = sidecar ? mainOf.value(index, -1) : index;
            prepare(step, move, reserved);
            // From here on the index means the move itself again; the transfer loop uses it to
            // find the move in the plan.
            step.index = index;
            if (step.source) {
                step.number = ++m_number;
                if (auto announced = announce(
                        OperationJournal::transferEntry(step.number, step.from, *step.source,
                                                        step.target, step.temporary, m_moveMode));
                    !announced)
                    return stopWith(announced.error().isDiskFull()
                                        ? std::optional(OrganizationError::diskFull())
                                        : std::nullopt,
                                    announced.error().message());
            }
            batch.push_back(std::move(step));
            if (sidecar) {
                // The break skips the loop's own increment; without this line the same sidecar
                // would be prepared again.
                ++next;
                break;
            }
        }
        // This flush must come before the transfers: none of the batch's files is touched until
        // its entry is written.
        if (auto flushed = flush(); !flushed)
            return stopWith(flushed.error().isDiskFull()
                                ? std::optional(OrganizationError::diskFull())
                                : std::nullopt,
                            flushed.error().message());

        for (Step& step : batch) {
            const PlannedMove& move = m_plan.moves[step.index];
            // A stop takes effect between files, so a transfer that has started is carried to its
            // end. The rest of the batch was announced but is left untouched.
            if (m_stop.stop_requested()) {
                cancelled = true;
                break;
            }
            handled.insert(step.from);
            bool diskFull = false;
            if (!step.source) {
                // Sidecars that stay with their main file, or have already gone along with
                // another, are no failures and are not logged.
                if (!step.mainStayed && !step.movedAlready)
                    logFailure(modeWord(m_plan.config.operationMode), step.from, step.problem);
            } else {
                // Asked again right before the transfer, since the folder may be missing from the
                // plan's list or have disappeared meanwhile. Levels made now are announced and
                // recorded like the planned ones.
                auto folder = m_guard->ensure(step.folder, announceFolder);
                if (!folder) {
                    m_journal.add(OperationJournal::failedEntry(step.number));
                    if (folder.error().isDiskFull())
                        return stopWith(OrganizationError::diskFull(), {});
                    return stopWith(std::nullopt, folder.error().message());
                }
                recordFolders(*folder);

                auto done =
                    m_moveMode
                        ? m_transfer.move(step.from, *step.source, step.target, step.temporary,
                                          [&]() -> FileResult<> {
                                              // Handed to the move as a callback: it writes the
                                              // verified entry at once and returns whether that
                                              // worked. A copy needs no such entry, as its source
                                              // stays.
                                              m_journal.add(
                                                  OperationJournal::verifiedEntry(step.number));
                                              return m_journal.flush();
                                          })
                        : m_transfer.copy(step.from, *step.source, step.target, step.temporary);
                if (done) {
                    // The transfer reports the path it really used, and the undo needs that one,
                    // not the planned target.
                    m_manifest.moves.append({move.sourceURL, QUrl::fromLocalFile(done->finalPath)});
                    // After a copy the shared sidecar is still in its place, so it is copied again
                    // for the second file.
                    if (step.isSidecar && m_moveMode)
                        m_movedSidecars.insert(step.from);
                    // "/out/2024/IMG-2.jpg" is stored as "IMG-2" for the sidecars that follow. A
                    // main file that failed gets no entry, which keeps its sidecars back.
                    if (!step.isSidecar)
                        m_mainFinalBase.insert(
                            step.index, splitExtension(done->finalPath.mid(
                                                           done->finalPath.lastIndexOf(u'/') + 1))
                                            .first);
                    // The transfer counts as done and is in the manifest for the undo, but the
                    // file has not reached its proper name. It is therefore logged as failed too,
                    // and the journal is kept.
                    if (done->placementError) {
                        m_stranded = true;
                        logFailure(modeWord(m_plan.config.operationMode), step.from,
                                   done->placementError->message());
                    }
                } else {
                    m_journal.add(OperationJournal::failedEntry(step.number));
                    logFailure(modeWord(m_plan.config.operationMode), step.from,
                               done.error().message());
                    diskFull = done.error().isDiskFull();
                }
            }
            // Failed and skipped files count as processed too, so the progress reaches its total
            // unless the run ends early.
            ++report.filesProcessed;
            report.bytesProcessed += move.analysis.fileSize;
            report.currentFile = move.newFilename;
            if (m_progress)
                m_progress(report);
            // Checked after the report, so that the file which met the full disk is still counted.
            // Going on would only fail again for the files that follow.
            if (diskFull)
                return stopWith(OrganizationError::diskFull(), {});
        }
    }

    // Has to wait for the transfers, because the new places of the kept copies come from the
    // manifest's moves.
    if (m_plan.config.removeDuplicatesDuringOrganize)
        removeDuplicates(handled, cancelled);

    finishManifest();
    ExecutionReport result;
    result.failedFiles = m_failed;
    result.cancelled = cancelled;
    // This also happens after a run has begun, for example when every announced transfer failed.
    if (m_manifest.moves.isEmpty() && m_manifest.createdFolders.isEmpty() &&
        m_manifest.deletedDuplicates.isEmpty()) {
        // Nothing changed: no record of it stays.
        if (m_begun) {
            // begin() stored a manifest ahead of the first change, so it has to be taken out of
            // the history again.
            m_engine.rollbackService.deleteManifest(m_manifest);
            m_journal.finish();
        }
        result.manifest = m_manifest;
        return result;
    }
    if (auto saved = m_engine.rollbackService.saveManifest(m_manifest); !saved) {
        // The journal stays as the only full record of what was done. The failure carries no saved
        // manifest, because there is none in its final form.
        m_journal.release();
        ExecutionFailure failure;
        if (saved.error().isDiskFull())
            failure.error = OrganizationError::diskFull();
        failure.platformMessage = saved.error().message();
        failure.failedFiles = m_failed;
        return std::unexpected(std::move(failure));
    }
    if (m_stranded)
        m_journal.release();
    else
        m_journal.finish();
    result.manifest = m_manifest;
    result.saved = true;
    return result;
}

} // namespace

// Opens access to both folders, checks that the destination is a folder and fills in the
// manifest's fixed facts before handing over to Execution. Runs on the calling thread until the
// work is done.
ExecutionOutcome OrganizationEngine::execute(const OrganizationPlan& plan, const QUrl& source,
                                             const QUrl& destination,
                                             const ExecutionProgressHandler& progress,
                                             std::stop_token stop) const
{
    Bookmarks& bookmarks = m_environment.bookmarks ? *m_environment.bookmarks : Bookmarks::system();
    const QString sourceRoot = localPath(source);
    const QString destinationRoot = localPath(destination);
    // Both access objects live until the function returns and so cover the whole run.
    ScopedFolderAccess sourceAccess(bookmarks, sourceRoot);
    ScopedFolderAccess destinationAccess(bookmarks, destinationRoot);

    // A destination that is not local has an empty path; it is treated as not found without asking
    // the disk.
    auto destinationStatus = destinationRoot.isEmpty()
                                 ? FileResult<ItemStatus>(std::unexpected(FileError{ENOENT, {}}))
                                 : m_fileOps->followedStatus(destinationRoot);
    if (!destinationStatus || !destinationStatus->isFolder()) {
        ExecutionFailure failure;
        failure.error = OrganizationError::folderNotAccessible(destination);
        return std::unexpected(std::move(failure));
    }

    RollbackManifest manifest;
    manifest.id = QUuid::createUuid();
    manifest.timestamp = QDateTime::currentDateTimeUtc();
    manifest.system = plan.config.system;
    // The folder of the first planned file: "/photos/trip/a.jpg" gives "/photos/trip". The chosen
    // folder itself goes into sourceRoot below.
    manifest.sourceFolder =
        plan.moves.isEmpty()
            ? QUrl::fromLocalFile(destinationRoot)
            : QUrl::fromLocalFile(parentPath(localPath(plan.moves.first().sourceURL)));
    manifest.destinationFolder = QUrl::fromLocalFile(destinationRoot);
    manifest.operationMode = plan.config.operationMode;
    if (!sourceRoot.isEmpty()) {
        manifest.sourceRoot = QUrl::fromLocalFile(sourceRoot);
        // An unknown volume leaves the field unset instead of storing an empty name.
        if (const QString volume = m_fileOps->volumeOf(sourceRoot); !volume.isEmpty())
            manifest.sourceVolume = volume;
    }
    if (const QString volume = m_fileOps->volumeOf(destinationRoot); !volume.isEmpty())
        manifest.destinationVolume = volume;

    Execution execution(*this, plan, destinationRoot, progress, std::move(stop));
    return execution.run(std::move(manifest), *destinationStatus);
}

// The worker owns its copies of the plan, URLs and handler, so the caller may drop its own at
// once. The engine is captured only as a pointer and must live until the future has finished.
QFuture<ExecutionOutcome> OrganizationEngine::executeInBackground(OrganizationPlan plan,
                                                                  QUrl source, QUrl destination,
                                                                  ExecutionProgressHandler progress,
                                                                  std::stop_token stop) const
{
    return QtConcurrent::run(
        [this, plan = std::move(plan), source = std::move(source),
         destination = std::move(destination), progress = std::move(progress),
         stop = std::move(stop)] { return execute(plan, source, destination, progress, stop); });
}

// One log file per local calendar day, such as "organize_2024-05-01.log".
QString OrganizationEngine::logFilePath(const QDate& day)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/Orvanta/Logs/organize_"_s + day.toString(u"yyyy-MM-dd"_s) + u".log"_s;
}

void OrganizationEngine::writeLog(const QString& message) const
{
    // Read once, so that the file's date and the time in the line agree even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString file = logFilePath(now.date());
    // Made on each call, so a log folder deleted during a run comes back. Neither this result nor
    // the write's is checked: a log that cannot be written does not stop the run.
    QDir().mkpath(QFileInfo(file).path());
    const QString line = u'[' + json::secondsDateValue(now).toString() + u"] "_s + message + u'\n';
    (void)m_fileOps->appendToFile(file, line.toUtf8());
}

} // namespace orvanta
