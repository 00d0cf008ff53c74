#pragma once

#include "organizer/file_ops.h"
#include "organizer/rollback_manifest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvanta {

// The running record of one execution or undo: an append-only file beside the manifests, one
// JSON object per line. Every transfer is announced, with its temporary name, before it
// starts; entries are held until flush() and forced to disk there, so one flush may cover
// several transfers, but none starts before its entry is on disk. The file stays locked while
// its run holds it; a crash leaves it unlocked for the store to settle (settleJournal).
class OperationJournal {
public:
    OperationJournal() = default;

    // Creates (or reopens) the journal at `path`, locks it and writes `header` as its first
    // line, flushed.
    static FileResult<OperationJournal> start(FileOps& ops, const QString& path,
                                              const QJsonObject& header);

    bool isOpen() const { return m_file.isOpen(); }
    const QString& path() const { return m_path; }

    // Held until the next flush.
    void add(const QJsonObject& entry);
    bool hasPending() const { return !m_pending.isEmpty(); }
    // Appends what is held and forces it to disk.
    FileResult<> flush();
    // Removes the file once its run's record is complete elsewhere, and lets it go.
    void finish();
    // Lets the file go as it is, for the store to settle at its next load.
    void release();

    // Entries.
    static QJsonObject folderEntry(const QString& path);
    // `status` is the original's, recorded so that a settlement can tell it from another file
    // that came to its place later.
    static QJsonObject transferEntry(int number, const QString& from, const ItemStatus& status,
                                     const QString& to, const QString& temporary, bool move);
    static QJsonObject verifiedEntry(int number); // the copy is checked; the original goes next
    static QJsonObject failedEntry(int number);   // the transfer failed and tidied up after itself
    static QJsonObject trashEntry(const QString& path, const ItemStatus& status);
    static QJsonObject trashedEntry(const QString& path, const std::optional<QString>& inTrash);

private:
    FileOps* m_ops = nullptr;
    QString m_path;
    FileHandle m_file;
    QByteArray m_pending;
};

// What an interrupted run had done, from its journal and what is on disk now.
struct SettledJournal {
    QJsonObject header;
    QList<RollbackMove> moves;
    QList<QUrl> createdFolders;
    QList<DeletedDuplicate> deletedDuplicates;
};

// Reads the journal up to its first damaged line (a crash may cut the last one short) and
// settles each transfer it announced. A transfer whose original is still in place did not
// happen: its temporary file is removed, and so is a second name an unfinished link left. A
// checked copy whose original is already gone is the file itself: it gets its name (or keeps
// its temporary one when that is taken) and counts as moved. Nothing else is removed. Nothing
// when the journal has no readable header.
std::optional<SettledJournal> settleJournal(FileOps& ops, const QByteArray& contents);

} // namespace orvanta
