/*
 * Keeps rollback manifests as files in one folder, limits how many stay there, and turns the
 * journals of interrupted runs into finished manifests. File paths come from a manifest's id, and
 * reads, writes and removals go through the shared FileOps. Saving writes and then prunes, while
 * recovery and later additions write without pruning. Loading settles the leftover journals first
 * and reads the manifests afterwards, because settling can rewrite or remove them.
 */
#include "organizer/rollback_service.h"

#include "organizer/manifest_summary_index.h"

#include "organizer/operation_journal.h"
#include "organizer/organizer_json.h"

#include <QDir>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QtConcurrent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// Far above any real manifest (100,000 moves take some 30 MB), far below what would hurt.
constexpr std::int64_t kMaxManifestBytes = 512LL * 1024 * 1024;
// 1 GiB, twice the bound for a manifest, handed to the read of a journal during recovery.
constexpr std::int64_t kMaxJournalBytes = 1024LL * 1024 * 1024;

// The one spelling of an id in file names. On a case-sensitive file system a change here would
// leave the files already stored unfound.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Broken JSON, a top level that is not an object and a missing required key all give nothing, as
// do empty bytes. Callers treat such a file as if there were no manifest.
std::optional<RollbackManifest> decodeManifest(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    auto manifest = fromJson<RollbackManifest>(document.object());
    if (!manifest)
        return std::nullopt;
    return std::move(*manifest);
}

} // namespace

// The condition is evaluated before the move, so `ops` is still whole when it is tested. A null
// pointer selects the system file operations.
RollbackService::RollbackService(std::shared_ptr<FileOps> ops)
    : m_ops(ops ? std::move(ops) : FileOps::system())
{
}

QString RollbackService::rollbackDirectory() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           u"/Orvanta/Rollbacks"_s;
    // A failure shows up in the file operation that follows.
    QDir().mkpath(folder);
    return folder;
}

QString RollbackService::manifestPath(const QUuid& id) const
{
    return rollbackDirectory() + u'/' + idText(id) + u".json"_s;
}

QString RollbackService::journalPath(const QUuid& id) const
{
    return rollbackDirectory() + u'/' + idText(id) + u".journal"_s;
}

QString RollbackService::undoJournalPath(const QUuid& id) const
{
    return rollbackDirectory() + u'/' + idText(id) + u".undo.journal"_s;
}

// The path depends on the id alone, so writing a manifest again replaces the earlier one.
FileResult<> RollbackService::writeManifest(const RollbackManifest& manifest) const
{
    return m_ops->writeFileAtomically(
        manifestPath(manifest.id), QJsonDocument(toJson(manifest)).toJson(QJsonDocument::Indented));
}

FileResult<> RollbackService::saveManifest(const RollbackManifest& manifest) const
{
    if (auto written = writeManifest(manifest); !written)
        return written;
    // Pruning comes last so that the new manifest is counted too: with 10 recent ones stored, an
    // eleventh is written first and one is then removed.
    pruneManifests();
    return {};
}

void RollbackService::pruneManifests() const
{
    // Calendar days: on 31 March at 12:00 the cut-off is 1 March at 12:00, and a manifest of
    // exactly that time stays.
    QDateTime cutOff = QDateTime::currentDateTime().addDays(-maxAgeDays);
    if (!cutOff.isValid())
        cutOff = QDateTime::currentDateTime();
    // Every save prunes, also the one that opens a run: decoding each stored manifest in full
    // here would make a run pay for the whole history, so the summaries come from the index.
    const QString folder = rollbackDirectory();
    qsizetype kept = 0;
    // The loop keeps the first ones it meets, so the limit spares the newest only as long as
    // summaries() gives them newest first.
    for (const auto& [name, summary] : ManifestSummaryIndex(*this).summaries()) {
        // Manifests past the cut-off do not use up a place: with 11 recent and 1 old, 10 stay and
        // 2 go. A failed removal is ignored, and the next save tries again.
        if (summary.timestamp < cutOff || kept >= qsizetype(maxManifests))
            (void)m_ops->removeFile(folder + u'/' + name);
        else
            ++kept;
    }
}

QList<RollbackManifest> RollbackService::loadManifests() const
{
    // Must run before the reading, or the list would show manifests as they were before their
    // journals completed or removed them.
    recoverInterruptedRuns();
    return readManifests();
}

QList<RollbackManifest> RollbackService::readManifests() const
{
    const QString folder = rollbackDirectory();
    auto names = m_ops->listFolder(folder);
    if (!names)
        return {};
    QList<RollbackManifest> manifests;
    for (const QString& name : std::as_const(*names)) {
        // Journals lie in the same folder, so the ending decides what is a manifest.
        if (name.startsWith(u'.') || !name.endsWith(u".json"_s))
            continue;
        if (auto manifest = readManifestFile(folder + u'/' + name))
            manifests.append(std::move(*manifest));
    }
    // Stored times are whole seconds, so two runs can tie; the stable sort keeps such manifests in
    // listing order.
    std::stable_sort(manifests.begin(), manifests.end(),
                     [](const RollbackManifest& a, const RollbackManifest& b) {
                         return a.timestamp > b.timestamp;
                     });
    return manifests;
}

void RollbackService::deleteManifest(const RollbackManifest& manifest) const
{
    deleteManifest(manifest.id);
}

void RollbackService::deleteManifest(const QUuid& id) const
{
    (void)m_ops->removeFile(manifestPath(id));
}

std::optional<RollbackManifest> RollbackService::readManifest(const QUuid& id) const
{
    return readManifestFile(manifestPath(id));
}

std::optional<RollbackManifest> RollbackService::readManifestFile(const QString& path) const
{
    auto bytes = m_ops->readRegularFile(path, kMaxManifestBytes);
    if (!bytes)
        return std::nullopt;
    return decodeManifest(*bytes);
}

FileResult<> RollbackService::recordRemovedFolders(const RollbackManifest& manifest,
                                                   const QList<RemovedFolder>& folders) const
{
    if (folders.isEmpty())
        return {};
    // The stored manifest goes first because it may hold more than the caller's copy, for instance
    // folders recorded by an earlier call.
    RollbackManifest updated = readManifest(manifest.id).value_or(manifest);
    for (const RemovedFolder& folder : folders) {
        // A later removal of the same folder (made again meanwhile) replaces what was known.
        updated.removedFolders.removeIf(
            [&](const RemovedFolder& known) { return known.path == folder.path; });
        // As each folder is added before the next is looked at, a path that occurs twice in
        // `folders` keeps its last entry.
        updated.removedFolders.append(folder);
    }
    return writeManifest(updated);
}

bool RollbackService::isExecutionHeld(const QUuid& id) const
{
    return m_ops->journalHeld(journalPath(id));
}

void RollbackService::recoverInterruptedRuns() const
{
    const QString folder = rollbackDirectory();
    auto names = m_ops->listFolder(folder);
    if (!names)
        return;
    for (const QString& name : std::as_const(*names)) {
        if (name.startsWith(u'.'))
            continue;
        // This ending has to be tested first: an undo journal also ends with ".journal" and would
        // otherwise be settled as an execution.
        if (name.endsWith(u".undo.journal"_s))
            settleJournal(folder + u'/' + name, true);
        else if (name.endsWith(u".journal"_s))
            settleJournal(folder + u'/' + name, false);
    }
}

void RollbackService::settleJournal(const QString& path, bool undo) const
{
    // A run that is still going holds its journal locked.
    auto lock = m_ops->openJournal(path);
    // The opened journal stays in scope until the method returns, so it is still open while it is
    // read, settled and removed.
    if (!lock)
        return;
    auto contents = m_ops->readRegularFile(path, kMaxJournalBytes);
    if (!contents)
        return;
    // The qualified name is needed because this method hides the free function of the same name.
    const std::optional<SettledJournal> settled = orvanta::settleJournal(*m_ops, *contents);
    // For an undo journal, or when settling gives no result, no manifest is touched and only the
    // journal is removed.
    if (!undo && settled) {
        // A header without a manifest gives an empty object, which then fails on its required
        // keys.
        const QJsonObject header = settled->header.value(u"manifest"_s).toObject();
        auto recorded = fromJson<RollbackManifest>(header);
        if (!recorded)
            return; // kept for a later look; nothing in it can be trusted to act on
        RollbackManifest manifest = std::move(*recorded);
        // The header's manifest supplies the id. A stored one with the same id is preferred, as it
        // may carry keys added after the journal was begun.
        if (auto stored = m_ops->readRegularFile(manifestPath(manifest.id), kMaxManifestBytes)) {
            if (auto saved = decodeManifest(*stored); saved && saved->id == manifest.id)
                manifest = std::move(*saved);
        }
        // The three lists come from the journal in either case, since it shows what was really
        // done. The manifest is written before the journal is removed, so a crash in between only
        // means settling again.
        manifest.moves = settled->moves;
        manifest.createdFolders = settled->createdFolders;
        manifest.deletedDuplicates = settled->deletedDuplicates;
        if (manifest.moves.isEmpty() && manifest.createdFolders.isEmpty() &&
            manifest.deletedDuplicates.isEmpty()) {
            // The run changed nothing: it leaves no record.
            (void)m_ops->removeFile(manifestPath(manifest.id));
        } else if (!writeManifest(manifest)) {
            return; // the journal stays until the record can be written
        }
    }
    (void)m_ops->removeFile(path);
}

// The copied service shares ownership of the file operations, which keeps them alive even if the
// original service is destroyed first. The copied stop token still refers to the caller's stop
// source, so a request made later reaches the worker. A failed undo arrives as the value of the
// future.
QFuture<RollbackService::RollbackOutcome>
RollbackService::performRollbackInBackground(RollbackManifest manifest, ProgressHandler progress,
                                             std::stop_token stop) const
{
    // The service holds nothing but the shared file operations, so a copy can go along.
    return QtConcurrent::run(
        [service = *this, manifest = std::move(manifest), progress = std::move(progress),
         stop = std::move(stop)] { return service.performRollback(manifest, progress, stop); });
}

} // namespace orvanta
