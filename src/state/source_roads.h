#pragma once

#include "model/comparison_mode.h"
#include "state/session_manager.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace orvanta {

class AppState;
class ImportRoutine;
class PhotoLibraryService;
class RestoreRoutine;

// What the source roads read besides the state; empty members take the real ones.
struct SourceRoadsEnvironment {
    // Makes the library gateway of each library import (default: a new one over the desktop's
    // library).
    std::function<std::shared_ptr<PhotoLibraryService>()> makeLibraryService;
    // Where the library import saves the session.
    SessionEnvironment session;
    // Scales the pause that keeps the progress up after an import (0 in tests).
    double pauseScale = 1.0;
};

// The three ways the dashboard fills or regains the photo list, and the action of its two
// comparison tiles. Shared by every place that offers them (the dashboard, the menu commands).
// Each road returns at once and reports through AppState's scanning or restoring fields.
class SourceRoads {
public:
    SourceRoads(AppState& state, ImportRoutine& imports, RestoreRoutine& restores,
                SourceRoadsEnvironment environment = {});

    // Asks for folders ("Import Photos"), imports them and opens the photo browser once the
    // progress has stayed up for a second. `done` gets the number added (0 when cancelled).
    void importFolders(std::function<void(qsizetype added)> done = {}) const;
    // Asks for access to the Photos library and, when granted fully or limited, imports all of
    // it, then opens the photo browser. `done` gets false when access was refused.
    void importPhotosLibrary(std::function<void(bool scanned)> done = {}) const;
    // Asks for the photo folders again, registers them and restores the saved session over the
    // list. `done` gets false when the folder choice was cancelled.
    void restoreFolderAccess(std::function<void(bool restored)> done = {}) const;

    // With photos listed, a comparison of `mode` (which opens the results; asked first while
    // photos are marked); else the find-duplicates screen, which has its own way to load photos.
    static void compareOrOpenDuplicates(AppState& state, ComparisonMode mode);

    // The texts of the folder panel of importFolders and restoreFolderAccess.
    static QString folderPanelTitle() { return QStringLiteral("Import Photos"); }
    static QString folderPanelMessage()
    {
        return QStringLiteral("Select folders containing photos to scan");
    }
    static QString folderPanelPrompt() { return QStringLiteral("Import"); }

private:
    AppState* m_state;
    ImportRoutine* m_imports;
    RestoreRoutine* m_restores;
    SourceRoadsEnvironment m_environment;
};

} // namespace orvanta
