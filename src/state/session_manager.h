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

#include <expected>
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

    // What the launch prompt offers.
    struct LaunchOffer {
        // False when there is nothing to ask about: no file, a damaged one (set aside and
        // reported), or one from which nothing can come back and no folder access could help.
        bool offer = false;
        // itemCount is what a restore would bring back now; 0 when the file could not be read.
        SavedSessionSummary summary;
    };

    // Why the saved file could not be used.
    struct ReadFailure {
        enum class Kind { missing, unreadable, damaged };
        Kind kind = Kind::missing;
        QString reason;       // the error's description, for the console
        QString setAsidePath; // damaged and set aside: where the file is now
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
        // The screen the session was saved on; restoring opens it when it shows the list.
        Screen currentScreen = Screen::dashboard;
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
    // itemCount is what a restore would bring back now: it reads the disk and asks the photo
    // library, so call it off the GUI thread.
    static std::optional<SavedSessionSummary>
    savedSessionSummary(const SessionEnvironment& environment = {});

    // For the launch prompt: looks at the saved file off the GUI thread and hands the offer to
    // `done` on the GUI thread, unless `state` is gone by then. A damaged file is set aside and
    // reported once, in `state`'s sessionRestoreError.
    static void prepareLaunchOffer(AppState& state, std::function<void(LaunchOffer)> done,
                                   const SessionEnvironment& environment = {});

    // Reads and decodes the saved file on the calling thread. A file that can never be read (it
    // does not decode, or is too large) is damaged; with `setAside` it is renamed beside the
    // session file, kept for the user, so that it is reported once rather than at every launch.
    static std::expected<SessionData, ReadFailure> readSavedSession(bool setAside);
    // The user's text for a damaged file; `setAsidePath` is empty when it could not be moved.
    static QString damagedSessionText(const QString& setAsidePath);
    // The user's text for a file that is there but cannot be read now (no permission, an I/O
    // error); it stays where it is.
    static QString unreadableSessionText(const QString& reason);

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
