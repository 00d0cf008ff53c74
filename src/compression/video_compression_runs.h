#pragma once

#include "compression/compression_preset.h"
#include "compression/compression_result.h"
#include "model/photo_item.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <stop_token>

class QThreadPool;

namespace orvanta {

class PostBox;
class VideoCompressionBackend;

// The video exports of the application: one batch at a time and any number of single videos,
// each at most once. They run on a pool of their own and go on whatever screen is shown, until
// they end or the user stops them; their results stay here, so that the video compression
// screen, built anew each time it is shown, finds what ran while it was away. Quitting (or
// destroying this) stops every export and waits for them; a stopped export leaves nothing.
// Lives on the GUI thread; every signal comes there.
class VideoCompressionRuns : public QObject {
    Q_OBJECT
public:
    explicit VideoCompressionRuns(std::shared_ptr<VideoCompressionBackend> backend,
                                  QObject* parent = nullptr);
    ~VideoCompressionRuns() override;

    const std::shared_ptr<VideoCompressionBackend>& backend() const { return m_backend; }

    // ---- The batch ----
    // Starts a batch of `videos` (those with an export of their own left out); false when one
    // runs or nothing is left. `listedPaths`: every listed file, so that no copy takes a name
    // of theirs.
    bool startBatch(const QList<PhotoItem>& videos, CompressionPreset preset,
                    const QList<QString>& listedPaths);
    void cancelBatch();
    bool isCompressing() const { return m_isCompressing; }
    int done() const { return m_done; }
    int total() const { return m_total; }
    // Of the video under way, 0…1.
    double currentFraction() const { return m_batchFraction; }
    // The results of the last batch that ended, in batch order.
    const QList<CompressionResult>& batchResults() const { return m_batchResults; }
    // The last batch ended with something to report, and no screen has shown it yet.
    bool hasUnseenBatchResults() const { return m_unseenBatch; }
    void markBatchResultsSeen() { m_unseenBatch = false; }

    // ---- Single videos ----
    // Starts the export of one video; false while that video's own export runs.
    bool startSingle(const PhotoItem& video, CompressionPreset preset);
    void cancelSingle(const QString& id);
    bool isExporting(const QString& id) const { return m_running.contains(id); }
    QList<QString> runningIDs() const { return m_running.keys(); }
    double singleFraction(const QString& id) const;
    // What each video's own export left: its copy, or its failure (a stopped export leaves
    // nothing).
    const QHash<QString, CompressionResult>& singleResults() const { return m_singleResults; }

    // Stops every export: the batch and each single one.
    void cancelAll();

Q_SIGNALS:
    // The batch started, moved on or ended.
    void batchChanged();
    // A batch ended (finished or stopped); `cancelled` when the user stopped it.
    void batchFinished(bool cancelled);
    // A single export started, moved on or ended.
    void singleChanged(const QString& id);
    void singleFinished(const QString& id);

private:
    struct RunningExport {
        std::shared_ptr<std::stop_source> stop;
        double fraction = 0;
    };

    std::shared_ptr<VideoCompressionBackend> m_backend;
    std::shared_ptr<PostBox> m_box;
    QThreadPool* m_pool;
    bool m_isCompressing = false;
    int m_done = 0;
    int m_total = 0;
    double m_batchFraction = 0;
    std::shared_ptr<std::stop_source> m_batchStop;
    QList<CompressionResult> m_batchResults;
    bool m_unseenBatch = false;
    QHash<QString, RunningExport> m_running;
    QHash<QString, CompressionResult> m_singleResults;
};

} // namespace orvanta
