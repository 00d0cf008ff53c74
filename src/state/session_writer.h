#pragma once

#include "state/session_data.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace orvanta {

// The one writer of the session file. Saves are built, encoded and written on its own thread,
// one at a time, in the order their snapshots were taken: an older snapshot never lands after a
// newer one. A snapshot still waiting when a newer one arrives is dropped, since the newer one
// replaces it on disk anyway.
class SessionWriter {
public:
    using WriteFunction =
        std::function<std::expected<void, QString>(const QString& path, const QByteArray& data)>;
    // Hears, on the writer's thread, when saving starts failing (the reason) and when a save
    // succeeds again (nothing): once per change, so a save at every focus change of a window on
    // a full disk is told once.
    using FailureHandler = std::function<void(const std::optional<QString>& reason)>;

    // `write` defaults to the common atomic writer.
    explicit SessionWriter(WriteFunction write = {});
    ~SessionWriter(); // finishes what is queued
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    static SessionWriter& shared();

    // Queues a save of `snapshot` to `path`. Failures print "Failed to save session: " and the
    // reason; the previous file stays.
    void enqueue(SessionSnapshot snapshot, QString path);
    // Blocks until every queued save has been written or has failed.
    void drain();
    // Drops the save still waiting, if any, and blocks until the one being written is done.
    void discardQueued();

    // Why the last save failed; nothing when it was written (or none was tried).
    std::optional<QString> lastFailure() const;
    // Replaces the handler; an empty one removes it. Blocks while a save is being written.
    void setFailureHandler(FailureHandler handler);

    // Builds, encodes and writes one snapshot on the calling thread.
    static std::expected<void, QString> save(const SessionSnapshot& snapshot, const QString& path,
                                             const WriteFunction& write);

private:
    void run(std::stop_token stop);

    WriteFunction m_write;
    FailureHandler m_failureHandler;      // under m_mutex
    std::optional<QString> m_lastFailure; // under m_mutex
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<std::pair<SessionSnapshot, QString>> m_pending;
    bool m_busy = false;
    std::jthread m_thread; // last: started after everything it uses
};

} // namespace orvanta
