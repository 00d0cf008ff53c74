/*
 * Starts the ways photos come into the list, and the step from the dashboard to a comparison. Each
 * road combines the caller's callback with settings from the environment and hands both to a
 * routine that reports later. The object holds plain pointers to the state and both routines, so
 * they must outlive the calls made on it.
 */
#include "state/source_roads.h"

#include "sources/file_importer.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"
#include "state/import_road.h"
#include "state/import_routine.h"
#include "state/mark_questions.h"
#include "state/restore_routine.h"

#include <QPointer>

namespace orvanta {

SourceRoads::SourceRoads(AppState& state, ImportRoutine& imports, RestoreRoutine& restores,
                         SourceRoadsEnvironment environment)
    : m_state(&state)
    , m_imports(&imports)
    , m_restores(&restores)
    , m_environment(std::move(environment))
{
}

void SourceRoads::importFolders(std::function<void(qsizetype)> done) const
{
    // The panel may answer after the routine is gone. The guarded pointer is null by then, and the
    // answer ends like a cancelled choice, with 0 added.
    QPointer<ImportRoutine> imports(m_imports);
    const double scale = m_environment.pauseScale;
    FileImporter::chooseFolders(
        folderPanelTitle(), folderPanelMessage(), folderPanelPrompt(),
        [imports, scale, done = std::move(done)](std::optional<QList<QUrl>> folders) mutable {
            if (!imports || !folders) {
                if (done)
                    done(0);
                return;
            }
            imports->importAndAdd(*folders, ImportFinish::dashboard(scale), std::move(done));
        });
}

void SourceRoads::importPhotosLibrary(std::function<void(bool)> done) const
{
    // An empty factory passes null, which stands for the default library.
    std::shared_ptr<PhotoLibraryService> service =
        m_environment.makeLibraryService ? m_environment.makeLibraryService() : nullptr;
    ImportRoadOptions options;
    // The session settings are copied, so the callback does not depend on this object still
    // existing.
    options.afterAdd = [session = m_environment.session](AppState& state) {
        state.refreshStorageInfo();
        SessionManager::saveSession(state, session);
    };
    options.openBrowserWhenDone = true;
    // A scale of 0.25 gives 250 ms; a negative one counts as 0.
    options.settle = std::chrono::milliseconds(
        static_cast<std::int64_t>(1000 * std::max(0.0, m_environment.pauseScale)));
    options.done = std::move(done);
    ImportRoad::importPhotosLibrary(*m_state, std::move(service), std::move(options));
}

void SourceRoads::restoreFolderAccess(std::function<void(bool)> done) const
{
    m_restores->restoreFolderAccess(std::move(done));
}

void SourceRoads::compareOrOpenDuplicates(AppState& state, ComparisonMode mode)
{
    // With no photos and the duplicates screen already showing, nothing happens.
    if (!state.photos().isEmpty())
        markQuestions::startComparison(state, mode);
    else if (state.currentScreen() != Screen::duplicates)
        state.setCurrentScreen(Screen::duplicates);
}

} // namespace orvanta
