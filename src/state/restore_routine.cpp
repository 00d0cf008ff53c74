#include "state/restore_routine.h"

#include "state/app_state.h"

#include <QPointer>

namespace orvanta {

RestoreRoutine::RestoreRoutine(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
}

RestoreRoutine::~RestoreRoutine()
{
    if (m_run)
        m_run->stop.request_stop();
}

void RestoreRoutine::restoreSavedSession(std::function<void(bool)> done)
{
    QPointer<RestoreRoutine> self(this);
    SessionManager::ensureFileSourceAccess(
        [self, done = std::move(done)](bool granted) mutable {
            if (!self)
                return;
            if (!granted) {
                if (done)
                    done(false);
                return;
            }
            self->start(std::move(done));
        },
        m_environment);
}

void RestoreRoutine::start(std::function<void(bool)> done)
{
    // A restore asked for while one runs replaces it.
    if (m_run)
        m_run->stop.request_stop();
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    m_run = run;

    m_state.setIsRestoringSession(true);
    m_state.setScanPhase(QStringLiteral("Preparing saved library…"));
    m_state.setScanDiscoveredCount(0);
    m_state.setScanLoadedCount(0);

    QPointer<RestoreRoutine> self(this);
    SessionManager::restoreSession(
        m_state, /*force=*/false, run->stop.get_token(),
        [self, run] {
            if (self)
                self->finish(run);
        },
        m_environment);
}

void RestoreRoutine::finish(const std::shared_ptr<Run>& run)
{
    if (m_run != run)
        return; // cancelled or replaced: its end was handled then
    m_run.reset();
    m_state.refreshStorageInfo();
    m_state.setIsRestoringSession(false);
    m_state.setScanPhase(QString());
    m_state.setScanDiscoveredCount(0);
    m_state.setScanLoadedCount(0);
    if (run->done)
        run->done(true);
    Q_EMIT restoreFinished();
}

void RestoreRoutine::cancel()
{
    if (!m_run)
        return;
    m_run->stop.request_stop();
    // The worker's own end is then ignored; the overlay goes now.
    const std::shared_ptr<Run> run = m_run;
    finish(run);
}

} // namespace orvanta
