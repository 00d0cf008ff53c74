/*
 * The work is done by the real FileOps methods, so the disk truly changes up to the moment of the
 * fault. In FaultyFileOps the operations that change the disk hand their base call as a lambda to
 * step(), which asks failWith first, then counts towards failAt, and then runs the lambda, returns
 * an error or throws. Tests steer it through public fields, which must be set before the run they
 * are meant for. StopAfterTransfers needs no such steps: it lets renames through, counts them and
 * then blocks the calling thread for good.
 */
#pragma once

// File operations that fail or stop at a chosen step, for the organiser's reliability tests.

#include "organizer/file_ops.h"

#include <QDir>
#include <QString>

#include <cerrno>
#include <functional>
#include <optional>

#include <unistd.h>

namespace orvanta::test {

// Thrown to stop a run dead, as a crash would: nothing after it runs, nothing is tidied up.
struct SimulatedCrash {};

// Counts every operation that changes the disk; at step `failAt` (from 1) it fails with an
// error, or "crashes" before or after doing its work. Trash goes to a folder of the test's.
class FaultyFileOps : public FileOps {
public:
    // The two crashes differ in what is left on disk: crashBefore leaves the step undone,
    // crashAfter leaves it done although the caller never gets the result.
    enum class Fault { none, diskFull, denied, crashBefore, crashAfter };

    Fault fault = Fault::none;
    // The counter is raised before it is compared, so 0 matches no step and a fault needs a value
    // from 1.
    int failAt = 0;
    // Stands still while `fault` is none, and also when failWith returns an error. Nothing here
    // resets it, so a second run on the same object goes on from the old count.
    int steps = 0;
    QString trashFolder; // where moveToTrash puts items
    // Asked for renames and hard links, inside the counted work, so a forced EXDEV still uses up a
    // step.
    std::function<bool(const QString& from, const QString& to)> crossesDevices; // forced EXDEV
    // Gets the operation's short name, such as "mkdir", and returns an errno value, or nullopt to
    // let the operation go on. The path is the source for "rename" and "link", and empty for
    // operations on open handles, such as "copy" and "fsync".
    std::function<std::optional<int>(const QString& op, const QString& path)> failWith;
    std::optional<QString> volume; // what volumeOf reports, when set

    FileResult<> makeFolder(const QString& path) override
    {
        return step(u"mkdir", path, [&] { return FileOps::makeFolder(path); });
    }
    FileResult<> removeFolder(const QString& path) override
    {
        return step(u"rmdir", path, [&] { return FileOps::removeFolder(path); });
    }
    FileResult<> removeFile(const QString& path) override
    {
        return step(u"unlink", path, [&] { return FileOps::removeFile(path); });
    }
    FileResult<> renameNoReplace(const QString& from, const QString& to) override
    {
        // The return type is spelled out because the lambda returns both a std::unexpected and a
        // FileResult, from which no single type could be deduced.
        return step(u"rename", from, [&]() -> FileResult<> {
            if (crossesDevices && crossesDevices(from, to))
                return std::unexpected(FileError::fromErrno(EXDEV));
            return FileOps::renameNoReplace(from, to);
        });
    }
    FileResult<> hardLink(const QString& existing, const QString& to) override
    {
        return step(u"link", existing, [&]() -> FileResult<> {
            if (crossesDevices && crossesDevices(existing, to))
                return std::unexpected(FileError::fromErrno(EXDEV));
            return FileOps::hardLink(existing, to);
        });
    }
    FileResult<FileHandle> createNew(const QString& path) override
    {
        return step(u"create", path, [&] { return FileOps::createNew(path); });
    }
    FileResult<std::optional<Sha256::Digest>> copyData(FileHandle& from, FileHandle& to,
                                                       bool hash) override
    {
        return step(u"copy", {}, [&] { return FileOps::copyData(from, to, hash); });
    }
    FileResult<> copyAttributes(const ItemStatus& source, FileHandle& to) override
    {
        return step(u"attributes", {}, [&] { return FileOps::copyAttributes(source, to); });
    }
    FileResult<> syncFile(FileHandle& file) override
    {
        return step(u"fsync", {}, [&] { return FileOps::syncFile(file); });
    }
    FileResult<> syncFolder(const QString& path) override
    {
        return step(u"fsyncdir", path, [&] { return FileOps::syncFolder(path); });
    }
    FileResult<std::optional<QString>> moveToTrash(const QString& path) override
    {
        return step(u"trash", path, [&]() -> FileResult<std::optional<QString>> {
            QDir().mkpath(trashFolder);
            // The running number keeps equal names apart: /a/x.jpg and then /b/x.jpg become
            // 1-x.jpg and 2-x.jpg.
            const QString target = trashFolder + u'/' + QString::number(++m_trashed) + u'-' +
                                   path.mid(path.lastIndexOf(u'/') + 1);
            // Calls the base rename directly, so the move counts as one step, not two, and
            // crossesDevices has no say in it.
            if (auto moved = FileOps::renameNoReplace(path, target); !moved)
                return std::unexpected(moved.error());
            return std::optional<QString>(target);
        });
    }
    FileResult<> writeFileAtomically(const QString& path, const QByteArray& data) override
    {
        return step(u"write", path, [&] { return FileOps::writeFileAtomically(path, data); });
    }
    FileResult<> appendToFile(const QString& path, const QByteArray& data) override
    {
        return step(u"appendFile", path, [&] { return FileOps::appendToFile(path, data); });
    }
    FileResult<FileHandle> openJournal(const QString& path) override
    {
        return step(u"journal", path, [&] { return FileOps::openJournal(path); });
    }
    FileResult<> append(FileHandle& file, const QByteArray& data) override
    {
        return step(u"append", {}, [&] { return FileOps::append(file, data); });
    }
    // Only reports, so it bypasses step() and does not shift the numbering of the steps.
    QString volumeOf(const QString& path) override
    {
        return volume ? *volume : FileOps::volumeOf(path);
    }

private:
    // The return type follows the lambda, so one helper serves results with and without a value;
    // std::unexpected converts to each of them.
    template <class F>
    auto step(QStringView op, const QString& path, F work) -> decltype(work())
    {
        if (failWith) {
            if (auto code = failWith(op.toString(), path))
                return std::unexpected(FileError::fromErrno(*code));
        }
        // The order of the two tests matters: with no fault set, the || ends before the increment.
        // With failAt = 3, steps 1 and 2 run, step 3 gets the fault, and step 4 runs normally
        // again because only an exact match counts.
        if (fault == Fault::none || ++steps != failAt)
            return work();
        switch (fault) {
        case Fault::diskFull:
            return std::unexpected(FileError::fromErrno(ENOSPC));
        case Fault::denied:
            return std::unexpected(FileError::fromErrno(EACCES));
        case Fault::crashBefore:
            throw SimulatedCrash{};
        case Fault::crashAfter:
            (void)work();
            throw SimulatedCrash{};
        case Fault::none:
            break;
        }
        return work();
    }

    int m_trashed = 0;
};

// File operations that stop the process for good once the n-th file has been transferred.
class StopAfterTransfers : public FileOps {
public:
    // `transfers` should be at least 1: from 0 the first rename takes the count to -1, past the
    // value that stops. The pipe's descriptor is only written to, never closed here.
    StopAfterTransfers(int transfers, int pipe)
        : m_left(transfers)
        , m_pipe(pipe)
    {
    }
    FileResult<> renameNoReplace(const QString& from, const QString& to) override
    {
        auto renamed = FileOps::renameNoReplace(from, to);
        // The order keeps the count right: a failed rename, or one out of a Rollbacks folder, ends
        // the test before the decrement. With 2 transfers the first leaves 1 and the second
        // reaches 0, when the file is already in its new place but the caller has not been told.
        if (renamed && !from.contains("/Rollbacks/") && --m_left == 0) {
            (void)!::write(m_pipe, "k", 1);
            // pause() returns once a signal handler has run, so the loop goes back to waiting; the
            // rename never returns to its caller.
            for (;;)
                ::pause();
        }
        return renamed;
    }

private:
    int m_left;
    int m_pipe;
};

} // namespace orvanta::test
