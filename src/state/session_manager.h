#pragma once

#include "comparison/auto_mark_rule.h"
#include "comparison/comparison_settings.h"
#include "model/filter_settings.h"
#include "model/operating_mode.h"
#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/screen.h"
#include "state/session_data.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace orvanta {

class AppState;
class PhotoLibrary;
class SecurityScopedAccessManager;
class SessionWriter;

// What the session operations read and start. Tests replace parts; empty members take the real
// ones (the shared access registry, the desktop's photo library, the file loader, the shared
// writer).
struct SessionEnvironment {
    SecurityScopedAccessManager* accessManager = nullptr;
    std::shared_ptr<PhotoLibrary> library;
    std::function<std::optional<PhotoItem>(const QUrl& url)> load;
    SessionWriter* writer = nullptr;
    // Width of the window of file loads that overlap during a restore.
    int loadWidth = 8;
};

// Keeps the saved session in step with AppState: saves it, summarises it for the prompts, wins
// back access to its folders, restores it and deletes it. Holds no state of its own besides the
// file. Call everything on the GUI thread unless said otherwise.
class SessionManager {
public:
    struct SavedSessionSummary {
        qsizetype itemCount = 0;
        QDateTime savedAt;
        bool needsFileSourceAccess = false;
    };

    // What a restore loaded, ready to be applied.
    struct RestoredSession {
        QList<PhotoItem> photos; // marks and locks already applied
        QList<PhotoItem> leftPhotos;
        QList<PhotoItem> rightPhotos;
        QList<PhotoGroup> groups;
        ComparisonSettings comparisonSettings;
        FilterSettings filterSettings;
        OperatingMode operatingMode = OperatingMode::singleList;
        ResultViewMode resultViewMode = ResultViewMode::allInOne;
        QList<AutoMarkRule> autoMarkRules;
        bool requiresFileSourceAccess = false;
    };

    static constexpr qint64 maximumFileSize = qint64(512) << 20;

    // The folder of the session file (the data root), created on every call.
    static QString sessionDirectory();
    // sessionDirectory() + "/session.json".
    static QString sessionFilePath();

    // Takes a snapshot (nothing when all three lists are empty: the previous file stays) and
    // hands it to the writer, which builds, encodes and writes it off the GUI thread.
    static void saveSession(const AppState& state, const SessionEnvironment& environment = {});
    // For quitting: queues the final save and waits until everything queued is on disk.
    static void saveSessionAndWait(const AppState& state,
                                   const SessionEnvironment& environment = {});

    // Reads and decodes the file on the calling thread; nothing when it is missing or unusable.
    static std::optional<SavedSessionSummary>
    savedSessionSummary(const SessionEnvironment& environment = {});

    // True at once when no folder access is needed; otherwise asks for the original folders and
    // registers what was chosen. `done` gets false when the user cancelled.
    static void ensureFileSourceAccess(std::function<void(bool)> done,
                                       const SessionEnvironment& environment = {});

    // Loads the saved session off the GUI thread and applies it to `state` when the list is
    // empty (or `force` is set), no import is scanning and the dashboard is shown. Once `stop`
    // is requested nothing more is loaded and nothing is applied. `done` runs on the GUI thread
    // when the restore has ended, whatever the outcome, unless `state` is gone by then.
    static void restoreSession(AppState& state, bool force, std::stop_token stop = {},
                               std::function<void()> done = {},
                               const SessionEnvironment& environment = {});

    // The last step of a restore, on the GUI thread: applies `restored` when the list is empty
    // (or `force` is set), no import is scanning and the dashboard is shown; a forced restore
    // first stops a running comparison. Returns whether it applied.
    static bool applyRestoredSession(AppState& state, RestoredSession&& restored, bool force);

    // Removes the session file, dropping a save still queued; errors (no file) are ignored.
    static void deleteSavedSession(const SessionEnvironment& environment = {});

    static QString nothingRestoredText(bool hadFileReferences);

    static constexpr int progressStep = 50; // references between two published counts
};

} // namespace orvanta
