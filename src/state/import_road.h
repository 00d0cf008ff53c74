#pragma once

#include <QList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace orvanta {

class AppState;
class PhotoLibraryService;

// How one import road ends; every member may stay empty.
struct ImportRoadOptions {
    // Runs right after the items were added, on the GUI thread: the owner refreshes the storage
    // figures and saves the session here.
    std::function<void(AppState&)> afterAdd;
    // The dashboard and the menu commands end on the photo browser; the browser stays put.
    bool openBrowserWhenDone = false;
    // How long the progress stays up after the list changed.
    std::chrono::milliseconds settle{1000};
    // Called once on the GUI thread when the road ends: true after the scan left the scanning
    // state, false when it stopped before scanning (access to the library refused).
    std::function<void(bool scanned)> done;
};

// The two roads that fill the photo list, shared by every place that starts an import (the
// photo browser, the dashboard, the menu commands): folders the user chose, and the whole
// Photos library. Both drive AppState's scanning state (isScanning, scanPhase and the two
// counts) through "Discovering files…" or "Loading Photos Library…", "Scanning photos…" or
// "Preparing photos…", and "Loading images…", then back to idle after the settle time. The
// scan and the building of items run off the GUI thread; progress comes back in order, and
// nothing reaches an AppState that was destroyed meanwhile. A road cannot be cancelled: once
// started it adds what it found.
class ImportRoad {
public:
    // Call on the GUI thread with the chosen folders (or files); an empty list does nothing.
    static void importFolders(AppState& appState, QList<QUrl> folders,
                              ImportRoadOptions options = {});

    // Asks for access to the library first and stops silently unless it is granted (fully or
    // limited). Without a service, a new one over the desktop's library.
    static void importPhotosLibrary(AppState& appState,
                                    std::shared_ptr<PhotoLibraryService> service = {},
                                    ImportRoadOptions options = {});

    // The phase texts, in the order a road shows them.
    static QString discoveringPhase() { return QStringLiteral("Discovering files…"); }
    static QString scanningPhase() { return QStringLiteral("Scanning photos…"); }
    static QString loadingLibraryPhase() { return QStringLiteral("Loading Photos Library…"); }
    static QString preparingPhase() { return QStringLiteral("Preparing photos…"); }
    static QString loadingImagesPhase() { return QStringLiteral("Loading images…"); }
};

} // namespace orvanta
