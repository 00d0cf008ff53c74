#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>

namespace orvanta {

// The one way the application writes a whole file of its own (history, sessions, caches,
// journals, manifests, settings files): the folder is created, the bytes go to a temporary
// file beside the target, and the target is replaced only once everything was written and
// flushed. Every failure comes back with its reason; nothing is reported as written that is not.
std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& data);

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
