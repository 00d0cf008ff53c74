#pragma once

#include "comparison/blur_detection_service.h"
#include "comparison/comparison_settings.h"
#include "model/photo_group.h"
#include "model/photo_item.h"
#include "state/cleanup_summary.h"
#include "state/task_handle.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvanta {

class ComparisonEngine;
class PhotoLibraryService;
class ThumbnailCache;

// What one analysis works on.
struct SmartCleanupInput {
    QList<PhotoItem> photos;
    ComparisonSettings settings; // mode and, in the similar phase, matching level overridden
    std::shared_ptr<PhotoLibraryService> library;
    std::shared_ptr<ThumbnailCache> thumbnails;
    double similarMatchingLevel = 92; // percent
    bool isLibrarySource = false;     // true: no large-video phase
};

// One pass over a photo list that finds what can go: exact duplicates, blurry photos,
// screenshots, large videos (files only) and similar photos, in that order. It finds nothing by
// itself: one comparison engine serves both comparison phases, the blur scan runs on a worker,
// and the screenshots come from the screenshot service. It publishes its progress (a fraction
// of the whole pass and a phase text) at a bounded rate on the GUI thread, where it lives.
class SmartCleanupOrchestrator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAnalyzing READ isAnalyzing WRITE setIsAnalyzing NOTIFY isAnalyzingChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(
        QString currentPhase READ currentPhase WRITE setCurrentPhase NOTIFY currentPhaseChanged)

public:
    using Clock = std::chrono::steady_clock;
    using EngineFactory = std::function<std::shared_ptr<ComparisonEngine>()>;
    // Starts a comparison on the engine (ComparisonEngine::compare by default).
    using Compare = std::function<QFuture<QList<PhotoGroup>>(
        ComparisonEngine& engine, const QList<PhotoItem>& photos,
        const ComparisonSettings& settings, std::shared_ptr<PhotoLibraryService> library,
        std::shared_ptr<ThumbnailCache> thumbnails)>;
    // Scores the photos' sharpness; runs on a worker thread and may report from several.
    using BlurScan = std::function<QHash<QString, double>(
        const QList<PhotoItem>& photos, PhotoLibraryService* library, int width,
        const BlurDetectionService::ProgressCallback& progress)>;
    // The screenshots of a list, in list order.
    using ScreenshotLister = std::function<QList<PhotoItem>(const QList<PhotoItem>& photos)>;

    static constexpr int kBlurWidth = 8;
    static constexpr std::chrono::milliseconds kMonitorInterval{100};
    static constexpr std::chrono::milliseconds kBlurReportInterval{100};

    explicit SmartCleanupOrchestrator(QObject* parent = nullptr);
    ~SmartCleanupOrchestrator() override;

    // Runs the pass and gives its summary, on the GUI thread; never fails. Cancelling `task`
    // is noticed between phases (not after the last one): the summary then holds what the
    // phases run so far found, with no recoverable space. A comparison already running goes to
    // its end. Writes progress, currentPhase and lastSimilarEngine, but only while this is the
    // latest pass started on this orchestrator.
    QFuture<CleanupSummary> analyze(SmartCleanupInput input, TaskHandlePtr task);
    // Asks the current task to stop, forgets it and ends the analysing state.
    void cancel();

    bool isAnalyzing() const { return m_isAnalyzing; }
    void setIsAnalyzing(bool value);
    double progress() const { return m_progress; }
    void setProgress(double value);
    const QString& currentPhase() const { return m_currentPhase; }
    void setCurrentPhase(const QString& value);
    const std::shared_ptr<ComparisonEngine>& lastSimilarEngine() const
    {
        return m_lastSimilarEngine;
    }
    // Notifies on every write.
    void setLastSimilarEngine(std::shared_ptr<ComparisonEngine> engine);
    const TaskHandlePtr& currentTask() const { return m_currentTask; }
    void setCurrentTask(TaskHandlePtr task);

    // Seams: where engines, comparisons, blur scores, screenshots and the time come from.
    void setEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }
    void setCompare(Compare compare) { m_compare = std::move(compare); }
    void setBlurScan(BlurScan scan) { m_blurScan = std::move(scan); }
    void setScreenshotLister(ScreenshotLister lister) { m_screenshots = std::move(lister); }
    void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void isAnalyzingChanged();
    void progressChanged();
    void currentPhaseChanged();
    void lastSimilarEngineChanged();
    void currentTaskChanged();

private:
    struct Pass;
    void runDuplicates(const std::shared_ptr<Pass>& pass);
    void runBlurry(const std::shared_ptr<Pass>& pass);
    void runScreenshotsAndVideos(const std::shared_ptr<Pass>& pass);
    void runSimilar(const std::shared_ptr<Pass>& pass);
    // Starts the comparison of a phase with its 100 ms monitor; `then` gets the groups.
    void runComparison(const std::shared_ptr<Pass>& pass, ComparisonSettings settings, int offset,
                       bool similarPhase, std::function<void(QList<PhotoGroup>)> then);
    void finish(const std::shared_ptr<Pass>& pass, bool complete);
    bool isLatest(const Pass& pass) const;

    bool m_isAnalyzing = false;
    double m_progress = 0;
    QString m_currentPhase;
    std::shared_ptr<ComparisonEngine> m_lastSimilarEngine;
    TaskHandlePtr m_currentTask;

    std::uint64_t m_passCount = 0;
    EngineFactory m_engineFactory;
    Compare m_compare;
    BlurScan m_blurScan;
    ScreenshotLister m_screenshots;
    std::function<Clock::time_point()> m_clock;
};

} // namespace orvanta
