#pragma once

#include "common/dialog_service.h"
#include "common/file_identity.h"
#include "model/photo_item.h"
#include "sources/file_importer.h"
#include "state/app_state.h"
#include "state/session_manager.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvanta {

class AppState;

// How an import ends once its items are in the list.
struct ImportFinish {
    // The phase shown while the first files are looked for ("": the overlay's own text).
    QString startPhase;
    // Open the photo browser (only when the dashboard is shown) before the pause, or after it.
    bool openBrowserBeforePause = true;
    std::chrono::milliseconds pause{0};
    // The road opens the photo browser at all.
    bool opensBrowser = true;
    // Open it from whatever screen is shown, not only from the dashboard.
    bool opensBrowserFromAnyScreen = false;
    // Each loaded batch shows "Scanning photos…"; otherwise the start phase stays up.
    bool showsScanningPhase = true;

    // The window's open panel: browser, pause 1.5 s, leave scanning.
    static ImportFinish panel(double pauseScale = 1.0);
    // A drop on the window: pause 1.0 s, leave scanning, browser.
    static ImportFinish drop(double pauseScale = 1.0);
    // The dashboard's folder road: "Discovering files…" throughout, pause 1.0 s, then the
    // photo browser whatever is shown.
    static ImportFinish dashboard(double pauseScale = 1.0);
    // The menu's "Add from Folder...": pause 1.0 s, leave scanning, the screen stays.
    static ImportFinish menu(double pauseScale = 1.0);
};

// The one way chosen folders and files join the photo list: the importer runs on a worker, its
// counts show in the busy overlay's fields, the items are added under the single-source rule
// (and, in the two-list way of working, to the side the user picks), the storage figures are
// refreshed and the session saved. Lives on the GUI thread beside the state it fills.
class ImportRoutine : public QObject {
    Q_OBJECT
public:
    explicit ImportRoutine(AppState& state, QObject* parent = nullptr);
    ~ImportRoutine() override;

    // The window's open panel, then importAndAdd with what was chosen.
    void addPhotosFromPanel(const ImportFinish& finish);
    // Imports `urls` (in this order). In the two-list way of working the user first picks the
    // list they join; declining that question imports nothing. `done` gets the number of items
    // added once the import has left the scanning state (0 when it was cancelled or declined).
    void importAndAdd(const QList<QUrl>& urls, const ImportFinish& finish,
                      std::function<void(qsizetype added)> done = {});
    // The same with the side already known (none: the one list).
    void importToSide(const QList<QUrl>& urls, PhotoItem::SourceSide side,
                      const ImportFinish& finish, std::function<void(qsizetype added)> done = {});

    // Stops every running import: one still reading files adds nothing; one already pausing
    // finishes at once. The scanning state is left at once.
    void cancel();
    int runningCount() const { return static_cast<int>(m_runs.size()); }

    // The question asked before an import in the two-list way of working.
    static QuestionRequest sideQuestion(qsizetype itemCount);

    void setImportEnvironment(ImportEnvironment environment)
    {
        m_importEnv = std::move(environment);
    }
    void setSessionEnvironment(SessionEnvironment environment)
    {
        m_sessionEnv = std::move(environment);
    }

Q_SIGNALS:
    // A run has left the scanning state.
    void importFinished(qsizetype added);

private:
    struct Run;
    struct Delivered;
    void imported(const std::shared_ptr<Run>& run, Delivered delivered);
    void tellLeftOut(const std::shared_ptr<Run>& run);
    void finishRun(const std::shared_ptr<Run>& run);
    void openBrowser(const ImportFinish& finish);
    void leaveScanningIfIdle();

    AppState& m_state;
    QList<std::shared_ptr<Run>> m_runs;
    ImportEnvironment m_importEnv;
    SessionEnvironment m_sessionEnv;
};

} // namespace orvanta
