#pragma once

#include "state/cleanup_result.h"
#include "state/cleanup_summary.h"
#include "state/task_handle.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace orvanta {

class AppState;
class PhotoLibraryService;
class SmartCleanupOrchestrator;
class ThumbnailCache;

// What the Smart Cleanup screen does: it starts, cancels and repeats the analysis, stores its
// result in the application state, marks what it recommends and opens a category for review.
// The screen only calls these.
//
// A run holds its orchestrator, so a run goes on when the screen is left and still stores its
// result. The newest run wins: starting one cancels the run before it (from this screen or an
// earlier one), and a run that is no longer the newest, or whose photo list was cleared while it
// ran, stores nothing.
class SmartCleanupController : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<QSet<QString>()> loadVaultedPhotoIDs;                 // the vault's manifest
        std::function<std::shared_ptr<PhotoLibraryService>()> makeLibrary;  // one per run
        std::function<std::shared_ptr<ThumbnailCache>()> makeThumbnails;    // one per run
        std::function<void(SmartCleanupOrchestrator&)> prepareOrchestrator; // tests: fakes
    };

    explicit SmartCleanupController(AppState& appState, Services services = {},
                                    QObject* parent = nullptr);
    ~SmartCleanupController() override;

    SmartCleanupOrchestrator& orchestrator() const { return *m_orchestrator; }
    const TaskHandlePtr& analysisTask() const { return m_analysisTask; }

    // Analyses the photo list without the vaulted photos; nothing for an empty list.
    void startAnalysis();
    // Ends the analysing state at once; the cancelled run still stores its partial result.
    void cancelAnalysis();
    // Forgets the summary, the blur scores and the kept engine, then analyses again.
    void reanalyze();

    // Stores a finished analysis: hashes into the listed photos, the similar-photo engine for
    // regrouping, the summary, the blur scores, and the duplicate and similar groups as the
    // list has them now.
    static void applySummary(AppState& appState, const CleanupSummary& summary,
                             const SmartCleanupOrchestrator& orchestrator);
    // Marks every recommended item (see smart_cleanup::recommendedMarks).
    static QList<QString> markAllRecommended(AppState& appState, const CleanupSummary& summary);
    // Shows a category in the results screen's review.
    static void openReview(AppState& appState, CleanupCategory category);

private:
    AppState& m_appState;
    Services m_services;
    std::shared_ptr<SmartCleanupOrchestrator> m_orchestrator;
    TaskHandlePtr m_analysisTask;
};

} // namespace orvanta
