#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>

namespace orvanta {

// The one way the application writes a whole file of its own (history, sessions, caches,
// journals, manifests, settings files): the folder is created, the bytes go unbuffered to a
// temporary file beside the target, each write is checked, the data is forced to disk, and
// only then does the temporary file take the target's name; the folder is forced to disk
// after. Every failure comes back with its reason (the system's own text, "No space left on
// device" for a full disk); a write that fails leaves the old file as it was and no temporary
// file behind. A failure to force the folder to disk is reported too, although the new bytes
// are then already in place. A symbolic link to a file is written through: the file it leads
// to is replaced and the link stays (a link to anything else is replaced itself). A replaced
// file keeps its permissions.
std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& data);

// The steps of one atomic write, in their order.
enum class AtomicWriteStep {
    create,     // the temporary file beside the target
    write,      // one write call (there may be several)
    sync,       // the file's data forced to disk
    close,      // the temporary file closed
    rename,     // the temporary file takes the target's name
    syncFolder, // the folder's new entry forced to disk
};

// A seam for tests: asked before each step of every atomic write with the file it writes (the
// target, links resolved). A non-zero errno makes that step fail as the system would have
// (ENOSPC for a full disk, EIO for a failing disk); 0 lets it run. Tests use it to fail a step
// that a real file system cannot be made to fail, and to look at the files between steps, as a
// crash there would leave them. Process-wide; an empty function removes it.
using AtomicWriteProbe = std::function<int(AtomicWriteStep step, const QString& target)>;
void setAtomicWriteProbe(AtomicWriteProbe probe);

struct FileReadError {
    enum class Kind { notFound, notRegular, tooLarge, unreadable };
    Kind kind = Kind::unreadable;
    QString message;
};

// Reads a whole file that must be a regular file of at most `maxBytes`. The file is opened
// without blocking and checked on its descriptor, so a FIFO, a device or a socket put in its
// place is refused instead of hanging or being read forever.
std::expected<QByteArray, FileReadError> readRegularFile(const QString& path,
                                                         std::int64_t maxBytes);

} // namespace orvanta
