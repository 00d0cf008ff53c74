#include "state/restore_routine.h"

#include "sources/file_importer.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"

#include <QPointer>

namespace orvanta {

RestoreRoutine::RestoreRoutine(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
    connect(&m_state, &AppState::photoListCleared, this, &RestoreRoutine::photoListCleared);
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
            self->start(std::move(done), /*force=*/false,
                        QStringLiteral("Preparing saved library…"));
        },
        m_environment);
}

void RestoreRoutine::restoreFolderAccess(std::function<void(bool)> done)
{
    QPointer<RestoreRoutine> self(this);
    FileImporter::chooseFolders(
        QStringLiteral("Import Photos"), QStringLiteral("Select folders containing photos to scan"),
        QStringLiteral("Import"),
        [self, done = std::move(done)](std::optional<QList<QUrl>> folders) mutable {
            if (!self)
                return;
            if (!folders) {
                if (done)
                    done(false);
                return;
            }
            SecurityScopedAccessManager& access = self->m_environment.accessManager
                                                      ? *self->m_environment.accessManager
                                                      : SecurityScopedAccessManager::shared();
            // Registering also starts access; a folder that cannot be bookmarked is skipped.
            for (const QUrl& folder : *folders)
                access.registerBookmark(folder);
            self->start(std::move(done), /*force=*/true,
                        QStringLiteral("Restoring saved library…"));
        });
}

void RestoreRoutine::start(std::function<void(bool)> done, bool force, const QString& phase)
{
    // A restore asked for while one runs replaces it.
    if (m_run)
        m_run->stop.request_stop();
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    run->forced = force;
    m_run = run;

    m_state.setIsRestoringSession(true);
    m_state.setScanPhase(phase);
    m_state.setScanDiscoveredCount(0);
    m_state.setScanLoadedCount(0);

    QPointer<RestoreRoutine> self(this);
    SessionManager::restoreSession(
        m_state, force, run->stop.get_token(),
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
    // The re-grant keeps what it restored, with the new folder access, at once.
    if (run->forced && !run->stop.stop_requested())
        SessionManager::saveSession(m_state, m_environment);
    m_state.refreshStorageInfo();
    m_state.setIsRestoringSession(false);
    m_state.setScanPhase(QString());
    m_state.setScanDiscoveredCount(0);
    m_state.setScanLoadedCount(0);
    if (run->done)
        run->done(true);
    Q_EMIT restoreFinished();
}

void RestoreRoutine::prepareLaunchOffer(std::function<void(SessionManager::LaunchOffer)> done)
{
    SessionManager::prepareLaunchOffer(m_state, std::move(done), m_environment);
}

void RestoreRoutine::photoListCleared()
{
    // A restore still loading would bring the cleared photos back.
    cancel();
    // The saved session follows the list: a cleared list leaves nothing to restore, at the next
    // launch or from the menu, even should the app end without another save.
    SessionManager::deleteSavedSession(m_environment);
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
