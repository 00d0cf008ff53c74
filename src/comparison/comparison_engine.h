#pragma once

#include "comparison/comparison_run.h"
#include "comparison/comparison_settings.h"
#include "comparison/image_feature.h"
#include "comparison/scored_pair.h"
#include "model/photo_group.h"
#include "model/photo_item.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace orvanta {

class ComparisonAnalysisCache;
class HashingService;
class PhotoLibraryService;
class ThumbnailCache;

// Runs one comparison over a list of photos and publishes its progress. Lives on the GUI
// thread like every observable object: its fields are written there only, each setter stores
// the value and notifies only when it differs. The run itself works on a worker thread and
// sends its progress back here; a run that has been superseded by a newer one on the same
// engine writes nothing. After the run the engine keeps the pairs and photos it compared, so
// the groups can be rebuilt at another matching level without analysing again.
class ComparisonEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qint64 photosProcessed READ photosProcessed NOTIFY photosProcessedChanged)
    Q_PROPERTY(qint64 totalPhotos READ totalPhotos NOTIFY totalPhotosChanged)
    Q_PROPERTY(double estimatedTimeRemaining READ estimatedTimeRemaining NOTIFY
                   estimatedTimeRemainingChanged)
    Q_PROPERTY(QString currentPhase READ currentPhase NOTIFY currentPhaseChanged)

public:
    using Clock = std::chrono::steady_clock;

    // The handle of a run: its result, and the one way to stop it early. Handles are equal
    // when they are the same run.
    struct RunTask {
        std::uint64_t id = 0;
        QFuture<QList<PhotoGroup>> result;
        std::stop_source stop;

        // The run checks this where its loops allow and finishes with what it has.
        void cancel() const { std::stop_source(stop).request_stop(); }
        friend bool operator==(const RunTask& a, const RunTask& b) { return a.id == b.id; }
    };

    explicit ComparisonEngine(QObject* parent = nullptr);
    ~ComparisonEngine() override;

    // Starts a run over `photos` (videos left out when looking for similar photos) and gives
    // its groups, largest first, once it has ended. The run does not stop when the caller
    // stops waiting: it goes on to its end, cache writes included, and the caller drops the
    // result. Only currentTask()->cancel() ends a run early.
    QFuture<QList<PhotoGroup>> compare(QList<PhotoItem> photos, const ComparisonSettings& settings,
                                       std::shared_ptr<PhotoLibraryService> library = {},
                                       std::shared_ptr<ThumbnailCache> thumbnailCache = {});

    // Compares every left photo with every right photo and groups only matches across the
    // sides; positions in the stored pairs are positions in left followed by right. Keeps its
    // last phase text when it ends.
    QFuture<QList<PhotoGroup>>
    compareLeftVsRight(const QList<PhotoItem>& left, const QList<PhotoItem>& right,
                       const ComparisonSettings& settings,
                       std::shared_ptr<PhotoLibraryService> library = {},
                       std::shared_ptr<ThumbnailCache> thumbnailCache = {});

    // What a run does on its worker thread, with the engine's context (progress, stop token,
    // services); its groups become the run's result.
    using RunBody = std::function<QList<PhotoGroup>(ComparisonRunContext& run)>;

    // Starts `body` as the engine's current run and stores its handle in currentTask; the
    // caller has set the fields a run starts from. When the body returns, isRunning becomes
    // false (and currentPhase "" when `clearPhaseAtEnd`) before the result is handed over;
    // a run superseded by a newer one writes nothing.
    QFuture<QList<PhotoGroup>> startRun(RunBody body, bool clearPhaseAtEnd,
                                        std::shared_ptr<PhotoLibraryService> library = {},
                                        std::shared_ptr<ThumbnailCache> thumbnailCache = {});

    // The groups of the last run rebuilt from its stored pairs at `matchingLevel` percent.
    // Reads no photo, feature or cache and changes nothing.
    QList<PhotoGroup> regroup(double matchingLevel) const;

    // Remaining items × time per processed item, from the start of the run or of its phase.
    void updateEstimatedTimeRemaining();
    static double estimateRemainingSeconds(std::optional<Clock::time_point> startTime,
                                           Clock::time_point now, std::int64_t photosProcessed,
                                           std::int64_t totalPhotos);

    static QList<PhotoGroup> buildGroups(const ScoredPairs& pairs, const QList<PhotoItem>& photos,
                                         ComparisonMode mode);
    static double similarity(const ImageFeature* a, const ImageFeature* b, ComparisonMethod method);
    static std::int64_t countCandidatePairs(const std::vector<qsizetype>& order,
                                            const QList<PhotoItem>& photos, bool windowOn,
                                            double timeGap);

    bool isRunning() const { return m_isRunning; }
    double progress() const { return m_progress; }
    qint64 photosProcessed() const { return m_photosProcessed; }
    qint64 totalPhotos() const { return m_totalPhotos; }
    double estimatedTimeRemaining() const { return m_estimatedTimeRemaining; }
    QString currentPhase() const { return m_currentPhase; }
    std::optional<Clock::time_point> startTime() const { return m_startTime; }
    const std::optional<RunTask>& currentTask() const { return m_currentTask; }
    const HashingService& hashingService() const { return *m_hashingService; }
    const ScoredPairs& pairwiseSimilarities() const { return m_pairwiseSimilarities; }
    const QList<PhotoItem>& lastComparedPhotos() const { return m_lastComparedPhotos; }
    ComparisonMode lastMode() const { return m_lastMode; }
    const QHash<QString, QString>& computedHashes() const { return m_computedHashes; }

    // Observable setters: store always, notify when the value differs (pairwiseSimilarities
    // always notifies; lastComparedPhotos compares by PhotoItem::listsEqual).
    void setIsRunning(bool value);
    void setProgress(double value);
    void setPhotosProcessed(qint64 value);
    void setTotalPhotos(qint64 value);
    void setEstimatedTimeRemaining(double value);
    void setCurrentPhase(const QString& value);
    void setStartTime(std::optional<Clock::time_point> value);
    void setCurrentTask(std::optional<RunTask> value);
    void setPairwiseSimilarities(ScoredPairs value);
    void setLastComparedPhotos(QList<PhotoItem> value);
    void setLastMode(ComparisonMode value);
    void setComputedHashes(QHash<QString, QString> value);
    // In place: always notifies.
    void addComputedHashes(const QList<QPair<QString, QString>>& hashes);

    // What the runs work with; tests and later phases replace them.
    void setFeaturePhase(FeaturePhase phase) { m_featurePhase = std::move(phase); }
    void setHashingService(std::shared_ptr<const HashingService> service);
    void setAnalysisCache(ComparisonAnalysisCache* cache) { m_analysisCache = cache; }
    void setPairThreads(int threads) { m_pairThreads = threads; }
    void setClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }
    Clock::time_point now() const { return m_clock(); }

Q_SIGNALS:
    void isRunningChanged();
    void progressChanged();
    void photosProcessedChanged();
    void totalPhotosChanged();
    void estimatedTimeRemainingChanged();
    void currentPhaseChanged();
    void startTimeChanged();
    void currentTaskChanged();
    void pairwiseSimilaritiesChanged();
    void lastComparedPhotosChanged();
    void lastModeChanged();
    void computedHashesChanged();

private:
    class Link;
    friend class EngineProgress;

    bool m_isRunning = false;
    double m_progress = 0;
    qint64 m_photosProcessed = 0;
    qint64 m_totalPhotos = 0;
    double m_estimatedTimeRemaining = 0;
    QString m_currentPhase;
    std::optional<Clock::time_point> m_startTime;
    std::optional<RunTask> m_currentTask;
    std::shared_ptr<const HashingService> m_hashingService;
    ScoredPairs m_pairwiseSimilarities;
    QList<PhotoItem> m_lastComparedPhotos;
    ComparisonMode m_lastMode = ComparisonMode::similarPhotos;
    QHash<QString, QString> m_computedHashes;

    std::shared_ptr<Link> m_link;
    std::uint64_t m_runCount = 0;
    std::uint64_t m_activeRunId = 0;
    FeaturePhase m_featurePhase;
    ComparisonAnalysisCache* m_analysisCache;
    int m_pairThreads = 0;
    std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
};

} // namespace orvanta
