#pragma once

#include "organizer/file_ops.h"
#include "organizer/rollback_manifest.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace orvanta {

// The counts of one undo: succeeded + skipped is the number of moves handled.
struct RollbackResult {
    std::int64_t succeeded = 0; // the file is at its original path afterwards
    std::int64_t skipped = 0;   // it is not: nothing to bring back, its place was taken, or the
                                // move back failed

    friend bool operator==(const RollbackResult&, const RollbackResult&) = default;
};

// An undo that had to stop: a folder a file must go back into could not be made.
struct RollbackFailure {
    QString message;
    QString userMessage() const { return message; }
};

// The store of rollback manifests ("Orvanta/Rollbacks" in the application's data folder, one
// "<ID>.json" per organisation, at most 10 and none older than 30 days after each save) and the
// undo. Holds no state: any number of instances may share the folder.
//
// Beside a manifest, "<ID>.journal" records a running execution and "<ID>.undo.journal" a
// running undo. A journal left by a run that crashed is settled at the next load: its
// temporary files are removed, and an execution's manifest is completed with what the
// journal shows was done.
class RollbackService {
public:
    using ProgressHandler = std::function<void(std::int64_t handled, std::int64_t total)>;
    using RollbackOutcome = std::expected<RollbackResult, RollbackFailure>;

    explicit RollbackService(std::shared_ptr<FileOps> ops = {});

    const std::int64_t maxManifests = 10;
    const std::int64_t maxAgeDays = 30;

    // The folder, after trying to create it.
    QString rollbackDirectory() const;
    QString manifestPath(const QUuid& id) const;
    QString journalPath(const QUuid& id) const;
    QString undoJournalPath(const QUuid& id) const;

    // Writes the manifest atomically under its id, then prunes; nothing is pruned on failure.
    FileResult<> saveManifest(const RollbackManifest& manifest) const;
    // Removes manifests older than 30 calendar days, then all but the 10 newest.
    void pruneManifests() const;
    // Every readable manifest, newest first (equal times in listing order), after settling
    // the journals of interrupted runs. Never fails: an unreadable folder gives none.
    QList<RollbackManifest> loadManifests() const;
    // Removes the manifest's file; a failure is ignored.
    void deleteManifest(const RollbackManifest& manifest) const;
    void deleteManifest(const QUuid& id) const;
    // One manifest, decoded whole; nothing when it is missing or unreadable.
    std::optional<RollbackManifest> readManifest(const QUuid& id) const;
    std::optional<RollbackManifest> readManifestFile(const QString& path) const;
    // Adds folders the removal of emptied folders took away to the stored manifest of
    // `manifest` (or to `manifest` itself when none is stored any more) and writes it, so that
    // the undo makes them again as they were.
    FileResult<> recordRemovedFolders(const RollbackManifest& manifest,
                                      const QList<RemovedFolder>& folders) const;
    // Whether the organisation of this manifest is still running, in this process or another
    // (its execution holds its journal locked).
    bool isExecutionHeld(const QUuid& id) const;

    // Puts the files of an organisation back, last transfer first, removes the folders it
    // created that are empty afterwards, and makes the source folders that the removal of
    // emptied folders took away again, with their permissions and owner. Blocks; run it on a
    // worker. Fails only when a folder a file must go back into cannot be made; a stop request
    // ends it after the current move (the folders are still tidied).
    RollbackOutcome performRollback(const RollbackManifest& manifest,
                                    const ProgressHandler& progress = {},
                                    std::stop_token stop = {}) const;
    // The same on a worker thread of the global pool.
    QFuture<RollbackOutcome> performRollbackInBackground(RollbackManifest manifest,
                                                         ProgressHandler progress,
                                                         std::stop_token stop = {}) const;

    // Settles the journals that no running execution or undo holds.
    void recoverInterruptedRuns() const;

    FileOps& fileOps() const { return *m_ops; }

private:
    // The manifest file alone, without pruning.
    FileResult<> writeManifest(const RollbackManifest& manifest) const;
    QList<RollbackManifest> readManifests() const;
    void settleJournal(const QString& path, bool undo) const;

    std::shared_ptr<FileOps> m_ops;
};

} // namespace orvanta
