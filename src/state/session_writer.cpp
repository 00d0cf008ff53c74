/*
 * Callers place a snapshot and its path in a single pending slot, and the worker loop takes it
 * out, saves with the mutex released, then records the outcome. One condition variable carries
 * both signals, new work to the worker and completion to blocked callers, so each notification
 * wakes all waiters. The pending slot and the busy flag together tell whether work is left.
 */
#include "state/session_writer.h"

#include "common/atomic_file.h"
#include "state/session_file.h"

#include <QDebug>

namespace orvanta {

SessionWriter::SessionWriter(WriteFunction write)
    : m_write(write ? std::move(write) : WriteFunction(&writeFileAtomically))
    , m_thread([this](std::stop_token stop) { run(stop); })
{
}

SessionWriter::~SessionWriter()
{
    drain();
    m_thread.request_stop();
    m_changed.notify_all();
}

SessionWriter& SessionWriter::shared()
{
    static SessionWriter writer;
    return writer;
}

void SessionWriter::enqueue(SessionSnapshot snapshot, QString path)
{
    {
        std::lock_guard lock(m_mutex);
        // Replaces a waiting job: with A being written, queuing B and then C writes A and C.
        m_pending.emplace(std::move(snapshot), std::move(path));
    }
    m_changed.notify_all();
}

void SessionWriter::drain()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending && !m_busy; });
}

void SessionWriter::discardQueued()
{
    std::unique_lock lock(m_mutex);
    m_pending.reset();
    m_changed.wait(lock, [this] { return !m_busy; });
}

std::optional<QString> SessionWriter::lastFailure() const
{
    std::lock_guard lock(m_mutex);
    return m_lastFailure;
}

void SessionWriter::setFailureHandler(FailureHandler handler)
{
    std::unique_lock lock(m_mutex);
    // The busy flag drops only after the handler returns, so a running save still reports to the
    // old handler. Calling this from inside a handler would deadlock.
    m_changed.wait(lock, [this] { return !m_busy; });
    m_failureHandler = std::move(handler);
}

std::expected<void, QString> SessionWriter::save(const SessionSnapshot& snapshot,
                                                 const QString& path, const WriteFunction& write)
{
    auto bytes = encodeSession(SessionData::build(snapshot));
    // An encoding failure returns before the write function is called.
    if (!bytes)
        return std::unexpected(bytes.error());
    return write(path, *bytes);
}

void SessionWriter::run(std::stop_token stop)
{
    for (;;) {
        std::optional<std::pair<SessionSnapshot, QString>> job;
        {
            std::unique_lock lock(m_mutex);
            // Even after a stop request this returns true while a job is pending, so the loop ends
            // only with an empty slot.
            if (!m_changed.wait(lock, stop, [this] { return m_pending.has_value(); }))
                return;
            job = std::move(m_pending);
            // A moved-from optional still holds a value; without the reset the same slot would be
            // taken again.
            m_pending.reset();
            m_busy = true;
        }
        auto saved = save(job->first, job->second, m_write);
        if (!saved)
            qInfo().noquote() << QStringLiteral("Failed to save session: ") + saved.error();
        // The snapshot's lists are released here, not while the GUI thread waits on the lock.
        job.reset();
        {
            std::lock_guard lock(m_mutex);
            // Failing twice with the same reason calls the handler once; a different reason, or a
            // success after it, calls it again.
            std::optional<QString> failure;
            if (!saved)
                failure = saved.error();
            // The handler runs under the lock, so that it cannot be replaced while it runs.
            if (failure != m_lastFailure && m_failureHandler)
                m_failureHandler(failure);
            m_lastFailure = std::move(failure);
            m_busy = false;
        }
        m_changed.notify_all();
    }
}

} // namespace orvanta
