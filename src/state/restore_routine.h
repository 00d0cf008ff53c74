#pragma once

#include "state/session_manager.h"

#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

namespace orvanta {

class AppState;

// Restores the saved session on the user's request (the launch prompt, the welcome sheet): wins
// back folder access, shows its progress in the busy overlay's fields, restores, refreshes the
// storage figures and leaves the busy state. Keeps the saved session in step with a list the
// user clears: the cleared photos are never offered or restored again. Lives on the GUI thread.
class RestoreRoutine : public QObject {
    Q_OBJECT
public:
    explicit RestoreRoutine(AppState& state, QObject* parent = nullptr);
    ~RestoreRoutine() override;

    // `done` gets false when the user cancelled the folder choice (nothing changed), else true
    // once the restore has ended and the busy state is left.
    void restoreSavedSession(std::function<void(bool restored)> done = {});
    // The dashboard's re-grant: asks for the photo folders again, registers each chosen one
    // (a folder that cannot be bookmarked is left out), restores the saved session even over a
    // list that is not empty, saves it and refreshes the storage figures. The screen stays.
    // `done` gets false when the folder choice was cancelled (nothing changed).
    void restoreFolderAccess(std::function<void(bool restored)> done = {});
    // Stops a running restore: nothing more is loaded and nothing is applied; the busy state is
    // left at once.
    void cancel();
    // What the launch prompt offers, handed to `done` on the GUI thread (see
    // SessionManager::prepareLaunchOffer).
    void prepareLaunchOffer(std::function<void(SessionManager::LaunchOffer)> done);
    bool isRunning() const { return m_run != nullptr; }

    void setSessionEnvironment(SessionEnvironment environment)
    {
        m_environment = std::move(environment);
    }

Q_SIGNALS:
    void restoreFinished();

private:
    struct Run {
        std::stop_source stop;
        std::function<void(bool)> done;
        bool forced = false;
    };
    void start(std::function<void(bool)> done, bool force, const QString& phase);
    void photoListCleared();
    void finish(const std::shared_ptr<Run>& run);

    AppState& m_state;
    std::shared_ptr<Run> m_run;
    SessionEnvironment m_environment;
};

} // namespace orvanta
