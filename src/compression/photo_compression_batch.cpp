#include "compression/photo_compression_batch.h"

#include "common/sliding_window.h"
#include "compression/copy_names.h"
#include "compression/photo_compression_service.h"

#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <mutex>
#include <vector>

namespace orvanta {

PhotoCompressionBatch::PhotoCompressionBatch(std::shared_ptr<const PhotoCompressionService> service,
                                             QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_width(std::max(1, QThread::idealThreadCount()))
{
}

PhotoCompressionBatch::~PhotoCompressionBatch()
{
    m_stop.request_stop();
    m_future.waitForFinished();
}

namespace {

// What the batch's threads report: photos finished, and how far the ones under way are. One
// report at a time, in the order they happen; a move of the photos under way is reported once
// it adds up to a step that a progress bar shows.
class BatchTally {
public:
    BatchTally(std::size_t count, const PhotoCompressionBatch::Progress& progress)
        : m_fraction(count, 0.0)
        , m_finished(count, 0)
        , m_progress(progress)
    {
    }

    void moved(std::size_t i, double fraction)
    {
        if (!m_progress)
            return;
        const std::lock_guard lock(m_mutex);
        if (m_finished[i] || fraction <= m_fraction[i])
            return;
        m_underWay += fraction - m_fraction[i];
        m_fraction[i] = fraction;
        if (m_underWay - m_reported >= kStep)
            report();
    }

    void finished(std::size_t i)
    {
        if (!m_progress)
            return;
        const std::lock_guard lock(m_mutex);
        m_finished[i] = 1;
        m_underWay -= m_fraction[i];
        // What rounding leaves once nothing is under way is nothing.
        if (m_underWay < 1e-9)
            m_underWay = 0;
        m_fraction[i] = 0;
        ++m_done;
        report();
    }

private:
    // A hundredth of a photo.
    static constexpr double kStep = 0.01;

    void report()
    {
        m_reported = m_underWay;
        m_progress(m_done, m_underWay);
    }

    std::mutex m_mutex;
    std::vector<double> m_fraction;
    std::vector<char> m_finished;
    int m_done = 0;
    double m_underWay = 0;
    double m_reported = 0;
    const PhotoCompressionBatch::Progress& m_progress;
};

} // namespace

QList<PhotoCompressionResult> PhotoCompressionBatch::run(const PhotoCompressionService& service,
                                                         const PhotoCompressionRequest& request,
                                                         int width, std::stop_token stop,
                                                         const Progress& progress)
{
    const auto count = std::size_t(request.photos.size());
    // Names first, in batch order, so that they do not depend on which photo finishes first.
    CopyNames names(request.listedPaths);
    std::vector<QString> outputs(count);
    for (std::size_t i = 0; i < count; ++i)
        if (const PhotoItem& item = request.photos[qsizetype(i)]; item.fileURL)
            outputs[i] = names.reserve(item.fileURL->toLocalFile(), copyExtension(request.method));

    // Each job keeps its own outcome, so that a photo finished while the batch is cancelled is
    // still reported (its copy is on disk); the calling thread reads them once all jobs ended.
    using Outcome = std::expected<PhotoCompressionResult, PhotoCompressionFailure>;
    std::vector<std::optional<Outcome>> outcomes(count);
    BatchTally tally(count, progress);
    runSlidingWindow(
        count, std::size_t(std::max(1, width)),
        [&](std::size_t i) {
            const PhotoItem& item = request.photos[qsizetype(i)];
            PhotoCompressionService::Options options{outputs[i], stop, {}};
            if (progress)
                options.progress = [&tally, i](double fraction) { tally.moved(i, fraction); };
            outcomes[i] = service.compress(item, request.method, request.quality,
                                           request.maxDimension, options);
        },
        [&](std::size_t i) { tally.finished(i); }, stop);

    QList<PhotoCompressionResult> results;
    for (std::size_t i = 0; i < count; ++i) {
        if (!outcomes[i])
            continue;
        if (*outcomes[i]) {
            results.append(std::move(**outcomes[i]));
            continue;
        }
        const PhotoCompressionFailure& failure = outcomes[i]->error();
        if (failure.cancelled)
            continue; // stopped before its copy was named: it left nothing
        const PhotoItem& item = request.photos[qsizetype(i)];
        PhotoCompressionResult failed;
        failed.item = item;
        failed.originalSize = item.fileSize;
        failed.error = failure;
        results.append(std::move(failed));
    }
    return results;
}

bool PhotoCompressionBatch::start(PhotoCompressionRequest request)
{
    if (m_isCompressing)
        return false;
    const quint64 run = ++m_run;
    m_stop = std::stop_source();
    m_isCompressing = true;
    Q_EMIT isCompressingChanged();
    setProgress({0, int(request.photos.size())});

    QPointer<PhotoCompressionBatch> self(this);
    const int total = int(request.photos.size());
    m_future = QtConcurrent::run([self, run, total, service = m_service, width = m_width,
                                  stop = m_stop.get_token(), request = std::move(request)] {
        QList<PhotoCompressionResult> results = PhotoCompressionBatch::run(
            *service, request, width, stop, [&](int done, double underWay) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, run, done, total, underWay] {
                        if (self && self->m_run == run && self->m_isCompressing)
                            self->setProgress({done, total, underWay});
                    },
                    Qt::QueuedConnection);
            });
        QMetaObject::invokeMethod(
            self.data(),
            [self, run, results = std::move(results)]() mutable {
                if (self)
                    self->finish(run, std::move(results));
            },
            Qt::QueuedConnection);
    });
    return true;
}

void PhotoCompressionBatch::cancel()
{
    if (m_isCompressing)
        m_stop.request_stop();
}

void PhotoCompressionBatch::setProgress(CompressionProgress progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void PhotoCompressionBatch::finish(quint64 run, QList<PhotoCompressionResult> results)
{
    if (run != m_run || !m_isCompressing)
        return;
    m_results = std::move(results);
    // A batch stopped before any photo finished has nothing to report.
    m_unseenResults = !(m_stop.stop_requested() && m_results.isEmpty());
    m_isCompressing = false;
    Q_EMIT isCompressingChanged();
    Q_EMIT finished();
}

} // namespace orvanta
