#pragma once

#include <functional>

class QWidget;

namespace orvanta {

class AppState;
class DialogService;
class ImportRoutine;
class OrganizeWizardState;
class OrganizationHistoryState;
class LocationScan;
class PhotoCompressionBatch;
class RestoreRoutine;
class UpdateManager;
class VideoCompressionRuns;

// What a screen may be built with: the one state, the import and restore routines the window
// shares with its screens, the update wrapper, the window's dialog service and its toolbar.
struct ScreenContext {
    AppState& appState;
    ImportRoutine& imports;
    RestoreRoutine& restores;
    UpdateManager& updateManager;
    DialogService& dialogs;
    // Puts a widget of the screen being built into the main toolbar (the window owns it and
    // deletes it when the screen goes); empty where there is no toolbar.
    std::function<void(QWidget*)> placeInToolbar = {};
    // The organise wizard's state, kept by the window so that leaving the screen loses neither
    // the flow nor a running scan; null where the window has none.
    OrganizeWizardState* organizeWizard = nullptr;
    // The organisation history, kept by the window so that a running undo outlives its screen;
    // null where the window has none.
    OrganizationHistoryState* organizationHistory = nullptr;
    // The application's location scan, which outlives the location screen; absent: the screen
    // makes one of its own.
    LocationScan* locationScan = nullptr;
    // The application's photo compression batch and video exports, which go on while another
    // screen is shown; absent: each compression screen keeps its own, stopped when it goes.
    PhotoCompressionBatch* photoCompression = nullptr;
    VideoCompressionRuns* videoCompression = nullptr;
};

} // namespace orvanta
