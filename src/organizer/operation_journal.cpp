/*
 * Keeps a journal of a file run, one JSON object per line, and settles what an interrupted run
 * really did. start() writes the header, add() only collects entries, and flush() appends them and
 * syncs the file; finish() then deletes the journal, while release() leaves it on disk.
 * settleJournal reads the lines back, pairs announced steps with their outcomes by number or path,
 * and checks them against the disk. The keys written by the entry functions are the ones it looks
 * up, so both sides have to change together.
 */
#include "organizer/operation_journal.h"

#include "organizer/file_transfer.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

QJsonValue number64(std::uint64_t value)
{
    // As text: a JSON number cannot hold every 64-bit value exactly.
    return QString::number(value);
}

std::uint64_t readNumber64(const QJsonValue& value)
{
    return value.toString().toULongLong();
}

// Device and inode together identify an item even after a rename; an inode number alone can occur
// on several volumes. A failed status counts as a different item.
bool sameItem(const FileResult<ItemStatus>& status, const QJsonObject& entry)
{
    return status && status->device == readNumber64(entry.value(u"dev"_s)) &&
           status->inode == readNumber64(entry.value(u"ino"_s));
}

QUrl urlOf(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

// A damaged line can lose its path; such a line names no file, and recording it would leave a
// manifest that never reads again.
bool namesAFile(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

} // namespace

FileResult<OperationJournal> OperationJournal::start(FileOps& ops, const QString& path,
                                                     const QJsonObject& header)
{
    auto file = ops.openJournal(path);
    if (!file)
        return std::unexpected(file.error());
    OperationJournal journal;
    journal.m_ops = &ops;
    journal.m_path = path;
    journal.m_file = std::move(*file);
    journal.add(header);
    // A journal is handed out only once its header is written and synced. On failure finish()
    // removes the file, so no journal without a header is left on purpose.
    if (auto flushed = journal.flush(); !flushed) {
        journal.finish();
        return std::unexpected(flushed.error());
    }
    return journal;
}

// Nothing reaches the disk before flush(). Compact JSON escapes line breaks inside strings, so a
// raw newline can only be the end of an entry, which settleJournal relies on when splitting.
void OperationJournal::add(const QJsonObject& entry)
{
    m_pending += QJsonDocument(entry).toJson(QJsonDocument::Compact);
    m_pending += '\n';
}

// Entries leave the buffer only after the append succeeded. The sync runs even with nothing
// pending, so a call after a failed sync tries it again.
FileResult<> OperationJournal::flush()
{
    if (!m_file.isOpen())
        return std::unexpected(FileError::fromErrno(EBADF));
    if (!m_pending.isEmpty()) {
        if (auto written = m_ops->append(m_file, m_pending); !written)
            return written;
        m_pending.clear();
    }
    return m_ops->syncFile(m_file);
}

// The file is removed while its handle is still open, so at no moment does a finished run leave a
// journal that nobody holds. On a closed journal this does nothing.
void OperationJournal::finish()
{
    if (!m_file.isOpen())
        return;
    (void)m_ops->removeFile(m_path);
    m_file = FileHandle();
    m_pending.clear();
}

// Unlike finish(), this keeps the file for settleJournal. Pending entries are written if possible,
// and a failure is ignored.
void OperationJournal::release()
{
    if (m_file.isOpen() && !m_pending.isEmpty())
        (void)flush();
    m_file = FileHandle();
    m_pending.clear();
}

QJsonObject OperationJournal::folderEntry(const QString& path)
{
    return QJsonObject{{u"k"_s, u"folder"_s}, {u"path"_s, path}};
}

// `status` has to describe the source: its device and inode are later compared with what lies at
// `from`. `number` links this entry to its verified or failed entry, so it must be unique within a
// journal.
QJsonObject OperationJournal::transferEntry(int number, const QString& from,
                                            const ItemStatus& status, const QString& to,
                                            const QString& temporary, bool move)
{
    return QJsonObject{{u"k"_s, u"transfer"_s},
                       {u"n"_s, number},
                       {u"from"_s, from},
                       {u"to"_s, to},
                       {u"temp"_s, temporary},
                       {u"mode"_s, move ? u"move"_s : u"copy"_s},
                       {u"size"_s, QString::number(status.size)},
                       {u"dev"_s, number64(status.device)},
                       {u"ino"_s, number64(status.inode)}};
}

QJsonObject OperationJournal::verifiedEntry(int number)
{
    return QJsonObject{{u"k"_s, u"verified"_s}, {u"n"_s, number}};
}

QJsonObject OperationJournal::failedEntry(int number)
{
    return QJsonObject{{u"k"_s, u"failed"_s}, {u"n"_s, number}};
}

QJsonObject OperationJournal::trashEntry(const QString& path, const ItemStatus& status)
{
    return QJsonObject{{u"k"_s, u"trash"_s},
                       {u"path"_s, path},
                       {u"dev"_s, number64(status.device)},
                       {u"ino"_s, number64(status.inode)}};
}

// The place in the Trash is left out when unknown; settleJournal then records the deletion without
// it.
QJsonObject OperationJournal::trashedEntry(const QString& path,
                                           const std::optional<QString>& inTrash)
{
    QJsonObject entry{{u"k"_s, u"trashed"_s}, {u"path"_s, path}};
    if (inTrash)
        entry.insert(u"to"_s, *inTrash);
    return entry;
}

// Goes over the entries twice, because an outcome stands further down than the step it belongs to:
// first the outcomes are collected, then each step is judged.
std::optional<SettledJournal> settleJournal(FileOps& ops, const QByteArray& contents)
{
    QList<QJsonObject> entries;
    for (const QByteArray& line : contents.split('\n')) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // Reading stops at the first line that does not parse, such as one cut off by a crash, and
        // ignores what follows. The empty piece after the final newline ends the loop the same
        // way.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            break;
        entries.append(document.object());
    }
    if (entries.isEmpty())
        return std::nullopt;

    SettledJournal settled;
    settled.header = entries.takeFirst();

    QSet<int> verified;
    QSet<int> failed;
    QHash<QString, std::optional<QString>> trashed;
    for (const QJsonObject& entry : std::as_const(entries)) {
        const QString kind = entry.value(u"k"_s).toString();
        if (kind == u"verified"_s)
            verified.insert(entry.value(u"n"_s).toInt());
        else if (kind == u"failed"_s)
            failed.insert(entry.value(u"n"_s).toInt());
        else if (kind == u"trashed"_s) {
            const QString inTrash = entry.value(u"to"_s).toString();
            trashed.insert(entry.value(u"path"_s).toString(),
                           namesAFile(inTrash) ? std::optional<QString>(inTrash) : std::nullopt);
        }
    }

    FileTransfer transfer(ops);
    QSet<QString> folders;
    for (const QJsonObject& entry : std::as_const(entries)) {
        const QString kind = entry.value(u"k"_s).toString();
        if (kind == u"folder"_s) {
            const QString path = entry.value(u"path"_s).toString();
            if (!namesAFile(path))
                continue;
            auto status = ops.status(path);
            // Lists a folder once, in journal order, and only if it still exists as a folder.
            if (status && status->isFolder() && !folders.contains(path)) {
                folders.insert(path);
                settled.createdFolders.append(urlOf(path));
            }
            continue;
        }
        if (kind == u"trash"_s) {
            const QString path = entry.value(u"path"_s).toString();
            if (!namesAFile(path))
                continue;
            // A reported move to the Trash is taken as done, even if something lies at the path
            // again.
            if (trashed.contains(path)) {
                const std::optional<QString> inTrash = trashed.value(path);
                settled.deletedDuplicates.append(
                    {urlOf(path), inTrash ? std::optional<QUrl>(urlOf(*inTrash)) : std::nullopt});
            } else if (!ops.status(path)) {
                // Gone after its entry: the move to the Trash went through, unreported.
                settled.deletedDuplicates.append({urlOf(path), std::nullopt});
            }
            continue;
        }
        if (kind != u"transfer"_s)
            continue;

        const int number = entry.value(u"n"_s).toInt();
        const QString from = entry.value(u"from"_s).toString();
        const QString to = entry.value(u"to"_s).toString();
        const QString temporary = entry.value(u"temp"_s).toString();
        const bool move = entry.value(u"mode"_s).toString() == u"move"_s;
        if (!namesAFile(from) || !namesAFile(to))
            continue;
        // An unusable temporary path is treated like a missing file, so the code below needs no
        // separate case for it.
        auto temporaryStatus =
            !namesAFile(temporary)
                ? FileResult<ItemStatus>(std::unexpected(FileError::fromErrno(ENOENT)))
                : ops.status(temporary);
        // Requiring a regular file keeps removeTemporary from deleting anything else found under
        // that name.
        const bool temporaryThere = temporaryStatus && temporaryStatus->isRegular();
        auto removeTemporary = [&] {
            if (temporaryThere)
                (void)ops.removeFile(temporary);
        };

        if (failed.contains(number)) {
            removeTemporary();
            continue;
        }
        // A copy leaves its original alone, so the target decides: with a recorded size of 1000, a
        // target of 400 bytes is not listed. Both sizes are compared as text, the form in which
        // the entry holds them.
        if (!move) {
            removeTemporary();
            auto target = ops.status(to);
            if (target && target->isRegular() &&
                QString::number(target->size) == entry.value(u"size"_s).toString())
                settled.moves.append({urlOf(from), urlOf(to)});
            continue;
        }

        if (sameItem(ops.status(from), entry)) {
            // Not moved: whatever this transfer made beside the original goes.
            removeTemporary();
            // The same device and inode at both paths means a second hard link, so removing `to`
            // leaves the data under `from`. A different file at `to` is left alone.
            if (sameItem(ops.status(to), entry))
                (void)ops.removeFile(to);
            continue;
        }
        if (temporaryThere) {
            // Unchecked, a temporary file may be a part of a copy; checked, it is the file.
            if (!verified.contains(number))
                continue;
            // From here the original is no longer at `from`, and the checked temporary file holds
            // its contents. The hard link is the second try; it also refuses to replace an
            // existing file, and the temporary name goes only once the link is there.
            bool placed = ops.renameNoReplace(temporary, to).has_value();
            if (!placed && ops.hardLink(temporary, to)) {
                (void)ops.removeFile(temporary);
                placed = true;
            }
            // If neither way worked, the temporary path is recorded, so the manifest still says
            // where the file is.
            settled.moves.append({urlOf(from), urlOf(placed ? to : temporary)});
            continue;
        }
        // Without a temporary file, the same inode at `to` shows a plain rename. A copy to another
        // volume has a new inode, so there the verified entry and an existing target have to do.
        // Otherwise nothing is recorded.
        if (sameItem(ops.status(to), entry) || (verified.contains(number) && ops.status(to)))
            settled.moves.append({urlOf(from), urlOf(to)});
    }
    return settled;
}

} // namespace orvanta
