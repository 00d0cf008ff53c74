#pragma once

namespace orvanta {

class AppState;
class DialogService;
class ImportRoutine;
class RestoreRoutine;
class UpdateManager;

// What a screen may be built with: the one state, the import and restore routines the window
// shares with its screens, the update wrapper and the window's dialog service.
struct ScreenContext {
    AppState& appState;
    ImportRoutine& imports;
    RestoreRoutine& restores;
    UpdateManager& updateManager;
    DialogService& dialogs;
};

} // namespace orvanta
