#pragma once

#include "state/cleanup_result.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <expected>
#include <mutex>

namespace orvanta {

// The file "cleanup_history.json" in the application's data folder: a pretty-printed JSON
// array of history entries, newest first, always replaced whole and atomically.
class CleanupHistoryStore {
public:
    static constexpr int maximumEntries = 100;
    // Far above any history the application writes (100 entries take some 25 KB), far below
    // what would hurt to read.
    static constexpr std::int64_t kMaxFileBytes = 16 * 1024 * 1024;

    // The file's path; creates the data folder first (a failure shows up when reading or writing).
    static QString historyPath();

    // The entries stored at `path`; an absent file is an empty history. Only a regular file of
    // at most kMaxFileBytes is read. The error text says why the file could not be read or is
    // not a history.
    static std::expected<QList<CleanupResult>, QString> load(const QString& path);
    // The entries in the bytes of a history file, and the bytes of a history file.
    static std::expected<QList<CleanupResult>, QString> decode(const QByteArray& data);
    static QByteArray encode(const QList<CleanupResult>& entries);

    // Replaces the file at `path` atomically.
    static std::expected<void, QString> save(const QList<CleanupResult>& entries,
                                             const QString& path);

    // Moves a file that could not be read out of the way ("cleanup_history.json.bad", then
    // ".bad.2", …; nothing existing is replaced). Returns the new path; success when nothing
    // is at `path`.
    static std::expected<QString, QString> setAside(const QString& path);
};

// Writes the history file from any thread, one write at a time, each with the snapshot of the
// history it was given: a snapshot older than the one written last is dropped, so the file
// always ends with the newest. A file that could not be read is kept aside before the first
// write. Failures are reported on the console and, once as they start, to SaveFailures.
class CleanupHistoryWriter {
public:
    // The file at the history path could not be read: it is kept aside before the next write.
    void setUnreadable(bool unreadable);

    // Writes `entries`, the history as it was at `sequence` (counting up from 1).
    void write(std::uint64_t sequence, const QList<CleanupResult>& entries);

private:
    void failed(const QString& reason);

    std::mutex m_mutex;
    bool m_needsSetAside = false;
    std::uint64_t m_written = 0;
};

} // namespace orvanta
