/*
 * Takes the photos from the application state, has an orchestrator analyse them and writes the
 * finished summary back. startAnalysis builds the input, registers the run with NewestRun and
 * leaves a callback that ends in applySummary. The callback holds the state and the orchestrator
 * but not the controller, so storing a result does not need the controller alive. NewestRun hangs
 * on the state, so the controllers of one state share it, and its run number decides whose result
 * counts. applySummary and openReview pass groups through listedGroups, which drops photos that
 * have left the list.
 */
#include "cleanup/smart_cleanup_controller.h"

#include "cleanup/smart_cleanup_marking.h"
#include "cleanup/smart_cleanup_orchestrator.h"
#include "common/when_finished.h"
#include "comparison/blur_detection_service.h"
#include "comparison/comparison_engine.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_cache.h"
#include "state/app_state.h"
#include "state/secure_vault_service.h"

#include <cstdint>

namespace orvanta {

namespace {

// The newest smart-cleanup run of one application state, whichever screen started it; lives as
// a child of the state.
class NewestRun : public QObject {
public:
    static NewestRun& of(AppState& appState)
    {
        // The class has no Q_OBJECT, so findChild cannot tell it from other QObjects by type. The
        // name alone identifies it, and no other direct child of the state may bear it.
        static const QString name = QStringLiteral("orvanta.smartCleanup.newestRun");
        if (auto* found = appState.findChild<NewestRun*>(name, Qt::FindDirectChildrenOnly))
            return *found;
        auto* made = new NewestRun(&appState);
        made->setObjectName(name);
        return *made;
    }

    // Cancels the run before and makes this one the newest.
    std::uint64_t begin(TaskHandlePtr task)
    {
        if (m_task)
            m_task->cancel();
        m_task = std::move(task);
        // Run 1 still going when begin returns 2 fails isNewest(1) at its end. Numbers start at 1,
        // so 0 belongs to no run.
        return ++m_id;
    }
    bool isNewest(std::uint64_t id) const { return id == m_id; }

private:
    using QObject::QObject;
    std::uint64_t m_id = 0;
    TaskHandlePtr m_task;
};

// Fills in only the functions left empty. prepareOrchestrator may stay empty, as the constructor
// tests it before calling it.
SmartCleanupController::Services withDefaults(SmartCleanupController::Services services)
{
    if (!services.loadVaultedPhotoIDs)
        services.loadVaultedPhotoIDs = [] { return SecureVaultService().loadVaultedPhotoIDs(); };
    if (!services.makeLibrary)
        services.makeLibrary = [] { return std::make_shared<PhotoLibraryService>(); };
    if (!services.makeThumbnails)
        services.makeThumbnails = [] { return std::make_shared<ThumbnailCache>(); };
    return services;
}

} // namespace

SmartCleanupController::SmartCleanupController(AppState& appState, Services services,
                                               QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_services(withDefaults(std::move(services)))
    , m_orchestrator(std::make_shared<SmartCleanupOrchestrator>())
{
    if (m_services.prepareOrchestrator)
        m_services.prepareOrchestrator(*m_orchestrator);
}

SmartCleanupController::~SmartCleanupController() = default;

void SmartCleanupController::startAnalysis()
{
    // Returns before anything is touched, so a run already going is neither cancelled nor
    // replaced.
    if (m_appState.photos().isEmpty())
        return;
    SmartCleanupOrchestrator& orchestrator = *m_orchestrator;
    orchestrator.setIsAnalyzing(true);
    orchestrator.setProgress(0);
    orchestrator.setCurrentPhase(QStringLiteral("Starting analysis…"));

    SmartCleanupInput input;
    input.library = m_services.makeLibrary();
    input.thumbnails = m_services.makeThumbnails();
    // Loaded anew for each run, and stored before the reference below is taken, so the filter uses
    // the current ids.
    m_appState.setVaultedPhotoIDs(m_services.loadVaultedPhotoIDs());
    const PhotoIDSet& vaulted = m_appState.vaultedPhotoIDs();
    if (vaulted.isEmpty()) {
        // Shares the list's data instead of copying each photo; QList copies only on a write.
        input.photos = m_appState.photos();
    } else {
        for (const PhotoItem& photo : m_appState.photos())
            if (!vaulted.contains(photo.id))
                input.photos.append(photo);
    }
    input.settings = m_appState.comparisonSettings();
    input.similarMatchingLevel = m_appState.smartCleanupSimilarMatchingLevel();
    // Read from the whole list: a vaulted first photo still names the source.
    input.isLibrarySource = m_appState.currentSource() == PhotoSource::photosLibrary;

    m_analysisTask = std::make_shared<TaskHandle>();
    // The run, the orchestrator and NewestRun share this one handle, so cancel() and a newer
    // begin() both reach the run. setCurrentTask does not cancel the handle it replaces; begin
    // does.
    auto analyzeTask = std::make_shared<TaskHandle>();
    orchestrator.setCurrentTask(analyzeTask);
    const std::uint64_t run = NewestRun::of(m_appState).begin(analyzeTask);

    // A list cleared while the run goes on gets nothing of it.
    auto cleared = std::make_shared<bool>(false);
    AppState* appState = &m_appState;
    const QMetaObject::Connection watch =
        connect(appState, &AppState::photosChanged, m_orchestrator.get(), [appState, cleared] {
            // Never set back to false: a list cleared and filled again during the run still gets
            // nothing of it.
            if (!appState->isFlagsOnlyChange() && appState->photos().isEmpty())
                *cleared = true;
        });

    whenFinished(
        orchestrator.analyze(std::move(input), analyzeTask), appState,
        [appState, orchestrator = m_orchestrator, run, cleared, watch](CleanupSummary summary) {
            // Comes before the newest check so that a superseded run removes its watch too.
            QObject::disconnect(watch);
            // A superseded run must not touch the analysing state either, since the newer run may
            // be using the same orchestrator.
            if (!NewestRun::of(*appState).isNewest(run))
                return;
            orchestrator->setIsAnalyzing(false);
            orchestrator->setCurrentPhase(QString());
            if (!*cleared)
                applySummary(*appState, summary, *orchestrator);
        });
}

void SmartCleanupController::cancelAnalysis()
{
    if (m_analysisTask)
        m_analysisTask->cancel();
    // NewestRun is left alone, so the cancelled run still counts as the newest and its callback
    // stores what it has. If it was in the similar phase, that also puts an engine back after the
    // line below cleared it.
    m_orchestrator->cancel();
    m_appState.setLastComparisonEngine(nullptr);
}

void SmartCleanupController::reanalyze()
{
    // Cleared here and not in startAnalysis, so the old results go even when the list is empty and
    // no run follows.
    m_appState.setCleanupSummary(std::nullopt);
    m_appState.setBlurScores({});
    m_appState.setLastComparisonEngine(nullptr);
    startAnalysis();
}

void SmartCleanupController::applySummary(AppState& appState, const CleanupSummary& summary,
                                          const SmartCleanupOrchestrator& orchestrator)
{
    QList<PhotoGroup> joined = summary.duplicateGroups;
    joined.append(summary.similarGroups);
    // With groups to store, the hashes go in with them (below), in the same single change.
    if (joined.isEmpty() && !summary.computedHashes.isEmpty())
        appState.modifyPhotos([&](PhotoList& photos) {
            // Hashes are keyed by photo id. A photo that left the list during the run has no
            // position and is skipped.
            for (auto it = summary.computedHashes.cbegin(); it != summary.computedHashes.cend();
                 ++it)
                if (const auto position = appState.photoPosition(it.key()))
                    photos[*position].sha256 = it.value();
        });
    // Null when no pass of this orchestrator got through its similar phase; the state then keeps
    // the engine it has.
    if (orchestrator.lastSimilarEngine())
        appState.setLastComparisonEngine(orchestrator.lastSimilarEngine());
    appState.setCleanupSummary(summary);
    // An empty result leaves the stored scores and their version as they are; the two are replaced
    // together.
    if (!summary.blurScores.isEmpty()) {
        appState.setBlurScores(summary.blurScores);
        appState.setBlurScoreVersion(BlurDetectionService::kScoreVersion);
    }
    // Tests the groups before listedGroups filters them. Even if all of them drop out,
    // finishComparison must run, because the hashes were left to it above.
    if (!joined.isEmpty())
        appState.finishComparison(smart_cleanup::listedGroups(appState, std::move(joined)),
                                  summary.computedHashes, {}, true);
}

QList<QString> SmartCleanupController::markAllRecommended(AppState& appState,
                                                          const CleanupSummary& summary)
{
    return smart_cleanup::markAllRecommended(appState, summary);
}

void SmartCleanupController::openReview(AppState& appState, CleanupCategory category)
{
    // Without a summary the screen still opens, on the groups already there. Categories other than
    // these two keep the groups too, and only sync the marks.
    if (const auto& summary = appState.cleanupSummary()) {
        if (category == CleanupCategory::duplicates)
            appState.setGroups(smart_cleanup::listedGroups(appState, summary->duplicateGroups));
        else if (category == CleanupCategory::similar)
            appState.setGroups(smart_cleanup::listedGroups(appState, summary->similarGroups));
        appState.syncMarksToGroups();
    }
    // Converted by number, so both enums must give the same category the same value.
    appState.setSmartCleanupReviewCategory(SmartCleanupReviewCategory(int(category)));
    appState.setIsReviewingSmartCleanup(true);
    appState.setCurrentScreen(Screen::results);
}

} // namespace orvanta
