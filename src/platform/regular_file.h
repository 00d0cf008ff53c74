#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace orvanta {

// A media file opened for reading, and only when it is a regular file. The path is opened once,
// without blocking, and checked on the descriptor itself: a FIFO, a device or a socket put where
// a photo was expected is refused instead of blocking a reader forever or being read without
// end. Every reader of one call then works on this one descriptor, so the file cannot be
// swapped for another between them. Not shared between threads.
class RegularFile {
public:
    static std::optional<RegularFile> open(const QString& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int descriptor() const { return m_fd; }
    const QString& path() const { return m_path; }
    // The size now (the file may grow or shrink while it is open).
    std::int64_t size() const;

    // Up to `length` bytes from `offset`, fewer at the end; -1 (or empty) on a read error.
    // Leave the descriptor's own position alone.
    qsizetype read(std::int64_t offset, void* buffer, qsizetype length) const;
    QByteArray readAt(std::int64_t offset, qsizetype length) const;
    // Puts the descriptor's own position back to the start, for a reader that reads from it.
    void rewind() const;
    // A buffered stream over the descriptor with a position of its own, for libraries that read
    // through stdio. Closing it leaves the descriptor open. Null when it cannot be made.
    std::FILE* openStream() const;

private:
    RegularFile(int fd, QString path);

    int m_fd = -1;
    QString m_path;
};

} // namespace orvanta
