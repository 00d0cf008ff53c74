// RollbackService::performRollback: an organisation undone from its manifest.

#include "organizer/file_transfer.h"
#include "organizer/folder_guard.h"
#include "organizer/operation_journal.h"
#include "organizer/rollback_service.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// Moves announced in the journal at a time, with one flush.
constexpr qsizetype kBatch = 256;

QString temporaryBeside(const QString& target)
{
    const QString name = target.mid(target.lastIndexOf(u'/') + 1);
    return parentPath(target) + u"/."_s + name + u".orvanta-"_s +
           QString::number(QRandomGenerator::global()->generate64(), 16) + u".tmp"_s;
}

bool exists(const FileResult<ItemStatus>& status)
{
    return status.has_value();
}

// Makes the removed folders that the undo found missing again (the moves back may have made
// some already), then gives each its permissions and owner, deepest first, so that a folder
// closed to its user is closed only after everything below it is in place. A folder that
// cannot be made or set stays as it is.
void restoreRemovedFolders(FileOps& ops, FolderGuard& originals,
                           std::vector<std::pair<QString, const RemovedFolder*>>& folders)
{
    const auto depth = [](const auto& entry) { return entry.first.count(u'/'); };
    std::stable_sort(folders.begin(), folders.end(),
                     [&](const auto& a, const auto& b) { return depth(a) < depth(b); });
    for (const auto& [path, record] : folders)
        if (const auto relative = originals.relativeOf(path))
            (void)originals.ensure(*relative);
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        const auto& [path, record] = *it;
        auto status = ops.status(path);
        if (status && status->isFolder())
            (void)ops.setFolderAttributes(path, record->mode, record->owner, record->group);
    }
}

} // namespace

RollbackService::RollbackOutcome RollbackService::performRollback(const RollbackManifest& manifest,
                                                                  const ProgressHandler& progress,
                                                                  std::stop_token stop) const
{
    FileOps& ops = *m_ops;
    const std::int64_t total = manifest.moves.size();
    RollbackResult result;

    // Folders are made again only below the folder the organisation started from, while it is
    // on the volume it was on.
    const QUrl rootUrl = manifest.sourceRoot.value_or(manifest.sourceFolder);
    FolderGuard originals(ops, rootUrl.isLocalFile() ? rootUrl.toLocalFile() : QString(),
                          std::nullopt, manifest.sourceVolume);
    const bool moveMode = manifest.operationMode == OrganizationConfig::OperationMode::move;

    // Source folders the removal of emptied folders took away and that are still missing: made
    // again at the end, as they were. A folder the organisation itself created was not there
    // before it and stays away.
    QSet<QString> created;
    for (const QUrl& folder : manifest.createdFolders)
        if (folder.isLocalFile())
            created.insert(QDir::cleanPath(folder.toLocalFile()));
    std::vector<std::pair<QString, const RemovedFolder*>> toRestore;
    for (const RemovedFolder& folder : manifest.removedFolders) {
        if (!folder.path.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(folder.path.toLocalFile());
        if (created.contains(path) || !originals.relativeOf(path))
            continue;
        if (auto there = ops.status(path); !there && there.error().code == ENOENT)
            toRestore.emplace_back(path, &folder);
    }

    OperationJournal journal;
    // A copy that lost its original but could not take its name waits in its temporary file;
    // the journal then stays for the store to give it that name.
    bool stranded = false;
    auto fail = [&](const QString& message) -> RollbackOutcome {
        journal.release();
        return std::unexpected(RollbackFailure{message});
    };

    FileTransfer transfer(ops);
    struct Pending {
        QString from;
        QString to;
        QString temporary;
        int number = 0;
    };
    std::vector<Pending> batch;
    qsizetype handled = 0;
    int number = 0;
    bool stopped = false;

    // Last transfer first: a file that took the place another file left is moved back before
    // that other file returns to it.
    for (qsizetype next = manifest.moves.size() - 1; next >= 0 && !stopped;) {
        batch.clear();
        for (qsizetype i = next; i >= 0 && next - i < kBatch; --i) {
            const RollbackMove& move = manifest.moves[i];
            Pending pending;
            if (move.newPath.isLocalFile() && move.originalPath.isLocalFile()) {
                pending.from = QDir::cleanPath(move.newPath.toLocalFile());
                pending.to = QDir::cleanPath(move.originalPath.toLocalFile());
                pending.temporary = temporaryBeside(pending.to);
                pending.number = ++number;
                auto status = ops.status(pending.from);
                if (status && status->isRegular()) {
                    if (!journal.isOpen()) {
                        auto started = OperationJournal::start(
                            ops, undoJournalPath(manifest.id),
                            QJsonObject{{u"k"_s, u"undo"_s}, {u"id"_s, manifest.id.toString()}});
                        if (!started)
                            return fail(u"The undo could not be recorded: "_s +
                                        started.error().message());
                        journal = std::move(*started);
                    }
                    journal.add(OperationJournal::transferEntry(pending.number, pending.from,
                                                                *status, pending.to,
                                                                pending.temporary, true));
                }
            }
            batch.push_back(std::move(pending));
        }
        if (journal.isOpen() && journal.hasPending()) {
            if (auto flushed = journal.flush(); !flushed)
                return fail(u"The undo could not be recorded: "_s + flushed.error().message());
        }

        for (const Pending& pending : batch) {
            if (stop.stop_requested()) {
                stopped = true;
                break;
            }
            --next;
            ++handled;
            auto report = [&] {
                if (progress)
                    progress(handled, total);
            };
            if (pending.from.isEmpty()) {
                ++result.skipped;
                report();
                continue;
            }
            // Whatever is not moved below is marked so, so that settling never mistakes it.
            auto leave = [&] {
                if (journal.isOpen())
                    journal.add(OperationJournal::failedEntry(pending.number));
            };
            const auto original = ops.status(pending.to);
            const auto current = ops.status(pending.from);
            if (exists(original)) {
                // Copies leave their originals in place. After a move, a file still at its new
                // path whose old place is taken by another file stays where it is.
                const bool otherFileThere =
                    moveMode && exists(current) && !current->sameItem(*original);
                if (otherFileThere)
                    ++result.skipped;
                else
                    ++result.succeeded;
                leave();
                report();
                continue;
            }
            if (!current || !current->isRegular()) {
                ++result.skipped;
                leave();
                report();
                continue;
            }
            // Back only below the folder the organisation started from, while it is on the
            // volume it was on, making missing folders there again; elsewhere (a record
            // without that folder) only into a folder that is there.
            const QString parent = parentPath(pending.to);
            if (const auto folder = originals.relativeOf(parent)) {
                if (auto made = originals.ensure(*folder); !made)
                    return fail(made.error().message());
            } else if (auto there = ops.status(parent); !there || !there->isFolder()) {
                return fail(u"The folder “%1” cannot be made again: it lies outside “%2”."_s.arg(
                    parent, originals.root()));
            }
            auto moved = transfer.move(
                pending.from, *current, pending.to, pending.temporary, [&]() -> FileResult<> {
                    journal.add(OperationJournal::verifiedEntry(pending.number));
                    return journal.flush();
                });
            if (moved && moved->finalPath == pending.to) {
                ++result.succeeded;
            } else {
                ++result.skipped;
                if (!moved)
                    leave();
                else
                    stranded = true;
            }
            report();
        }
    }

    // Tidying is not cancellable: deepest recorded folders first.
    for (qsizetype i = manifest.createdFolders.size() - 1; i >= 0; --i) {
        const QUrl& folder = manifest.createdFolders[i];
        if (!folder.isLocalFile())
            continue;
        const QString path = QDir::cleanPath(folder.toLocalFile());
        auto entries = ops.listFolder(path);
        if (entries && entries->isEmpty())
            (void)ops.removeFolder(path);
    }
    restoreRemovedFolders(ops, originals, toRestore);
    if (stranded)
        journal.release();
    else
        journal.finish();
    return result;
}

} // namespace orvanta
