/*
 * Runs video exports on a thread pool and keeps their state and results for the GUI. A start call
 * records the run, then hands the pool a task that calls the backend; progress and outcomes come
 * back as functions posted through m_box, and the task itself leaves the members alone. Each run
 * has its own stop source, which both stops it and identifies it: a posted function whose source
 * is no longer the recorded one does nothing.
 */
#include "compression/video_compression_runs.h"

#include "common/post_to.h"
#include "compression/video_compression_backend.h"
#include "compression/video_compression_service.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace orvanta {

namespace {

// Several single videos may export at once; more wait for a thread.
constexpr int kExportThreads = 4;
// A running export reports its fraction in steps of this size at most.
constexpr double kFractionStep = 0.005;

// Posts an export's fraction through `box`, dropping reports that would not move a bar.
template <class Apply>
std::function<void(double)> fractionReporter(std::shared_ptr<PostBox> box, Apply apply)
{
    // Shared, because copies of the returned function must agree on the last fraction. The start
    // value of -1 lets the first report through.
    auto last = std::make_shared<double>(-1.0);
    return [box = std::move(box), apply, last](double fraction) {
        // After 0.50, a report of 0.503 is dropped and 0.51 passes; 1.0 passes whatever came
        // before, so a bar can reach its end.
        if (fraction < 1.0 && *last >= 0 && fraction - *last < kFractionStep)
            return;
        *last = fraction;
        box->post([apply, fraction] { apply(fraction); });
    };
}

} // namespace

VideoCompressionRuns::VideoCompressionRuns(std::shared_ptr<VideoCompressionBackend> backend,
                                           QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_box(PostBox::to(this))
    , m_pool(new QThreadPool(this))
{
    m_pool->setMaxThreadCount(kExportThreads);
    // Quitting stops the exports before the windows go.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &VideoCompressionRuns::cancelAll);
}

VideoCompressionRuns::~VideoCompressionRuns()
{
    // Nothing reports here any more; the exports stop and remove what they wrote first.
    m_box->close();
    // Requested before the wait, which would otherwise last until the exports had run to their
    // end.
    cancelAll();
    m_pool->waitForDone();
}

bool VideoCompressionRuns::startBatch(const QList<PhotoItem>& selected, CompressionPreset preset,
                                      const QList<QString>& listedPaths)
{
    if (m_isCompressing)
        return false;
    // A video whose own export runs stays out of the batch.
    QList<PhotoItem> videos;
    for (const PhotoItem& item : selected)
        if (!m_running.contains(item.id))
            videos.append(item);
    if (videos.isEmpty())
        return false;
    m_isCompressing = true;
    m_done = 0;
    m_total = int(videos.size());
    m_batchFraction = 0;
    // A stop request cannot be taken back, so a source left from a cancelled batch would end this
    // one at once.
    m_batchStop = std::make_shared<std::stop_source>();
    VideoCompressionService::BatchOptions options;
    options.listedPaths = listedPaths;
    options.stop = m_batchStop->get_token();
    const auto stop = m_batchStop;
    options.exportProgress = fractionReporter(m_box, [this, stop](double fraction) {
        if (m_batchStop != stop || !m_isCompressing)
            return;
        m_batchFraction = fraction;
        Q_EMIT batchChanged();
    });
    auto progress = [box = m_box, stop, this](int done, int total) {
        box->post([this, stop, done, total] {
            if (m_batchStop != stop || !m_isCompressing)
                return;
            m_done = done;
            m_total = total;
            // The next video starts from nothing; without this the bar would keep the last one's
            // fraction.
            m_batchFraction = 0;
            Q_EMIT batchChanged();
        });
    };
    Q_EMIT batchChanged();
    // The whole batch is one task and takes one pool thread, which leaves three of the four for
    // single videos.
    m_pool->start([backend = m_backend, box = m_box, videos = std::move(videos), preset,
                   options = std::move(options), progress, stop, this] {
        const QList<CompressionResult> results =
            backend->compressBatch(videos, preset, progress, options);
        const bool cancelled = stop->stop_requested();
        box->post([this, results, cancelled, stop] {
            if (m_batchStop != stop)
                return;
            // The state is settled before the signals, so a slot connected to them can start the
            // next batch. m_done and m_total keep their last values.
            m_batchStop.reset();
            m_batchResults = results;
            m_isCompressing = false;
            m_batchFraction = 0;
            // A batch stopped before any video finished has nothing to report.
            m_unseenBatch = !(cancelled && results.isEmpty());
            Q_EMIT batchChanged();
            Q_EMIT batchFinished(cancelled);
        });
    });
    return true;
}

void VideoCompressionRuns::cancelBatch()
{
    if (m_isCompressing && m_batchStop)
        m_batchStop->request_stop();
}

bool VideoCompressionRuns::startSingle(const PhotoItem& video, CompressionPreset preset)
{
    const QString id = video.id;
    if (m_running.contains(id))
        return false;
    auto stop = std::make_shared<std::stop_source>();
    // Recorded before the task starts, so a second call is refused even while this one waits for a
    // thread.
    m_running.insert(id, RunningExport{stop, 0});
    VideoCompressionService::Options options;
    options.stop = stop->get_token();
    options.progress = fractionReporter(m_box, [this, id, stop](double fraction) {
        const auto running = m_running.find(id);
        if (running == m_running.end() || running->stop != stop)
            return;
        running->fraction = fraction;
        Q_EMIT singleChanged(id);
    });
    Q_EMIT singleChanged(id);
    m_pool->start([backend = m_backend, box = m_box, video, preset, options = std::move(options),
                   stop, this] {
        auto outcome = backend->compress(video, preset, options);
        box->post([this, video, stop, outcome = std::move(outcome)] {
            const auto running = m_running.constFind(video.id);
            if (running == m_running.cend() || running->stop != stop)
                return;
            // Erased before the signals below, so their slots find the video no longer exporting
            // and free to start again.
            m_running.erase(running);
            // A failure stays on its row; a stop leaves no trace.
            const bool cancelled =
                !outcome && (stop->stop_requested() ||
                             outcome.error().code == CompressionError::exportCancelled);
            // After a stop request a failure counts as cancelled whatever its code, but a copy
            // finished in spite of it is kept. A cancelled run leaves an earlier result of the
            // same video in place.
            if (!cancelled)
                m_singleResults.insert(video.id, VideoCompressionService::resultOf(video, outcome));
            Q_EMIT singleChanged(video.id);
            Q_EMIT singleFinished(video.id);
        });
    });
    return true;
}

void VideoCompressionRuns::cancelSingle(const QString& id)
{
    // Asks and does not wait: the entry stays, and isExporting() stays true, until the task's
    // outcome is posted back.
    if (const auto running = m_running.constFind(id); running != m_running.cend())
        running->stop->request_stop();
}

double VideoCompressionRuns::singleFraction(const QString& id) const
{
    const auto running = m_running.constFind(id);
    return running == m_running.cend() ? 0 : running->fraction;
}

void VideoCompressionRuns::cancelAll()
{
    if (m_batchStop)
        m_batchStop->request_stop();
    for (const RunningExport& running : std::as_const(m_running))
        running.stop->request_stop();
}

} // namespace orvanta
