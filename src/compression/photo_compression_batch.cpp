#include "compression/photo_compression_batch.h"

#include "common/sliding_window.h"
#include "compression/copy_names.h"
#include "compression/photo_compression_service.h"

#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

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

QList<PhotoCompressionResult>
PhotoCompressionBatch::run(const PhotoCompressionService& service,
                           const PhotoCompressionRequest& request, int width, std::stop_token stop,
                           const std::function<void(int done)>& progress)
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
    std::vector<char> delivered(count, 0);
    std::size_t inOrder = 0;
    runSlidingWindow(
        count, std::size_t(std::max(1, width)),
        [&](std::size_t i) {
            const PhotoItem& item = request.photos[qsizetype(i)];
            outcomes[i] = service.compress(item, request.method, request.quality,
                                           request.maxDimension, {outputs[i], stop});
        },
        [&](std::size_t i) {
            delivered[i] = 1;
            const std::size_t before = inOrder;
            while (inOrder < count && delivered[inOrder])
                ++inOrder;
            if (inOrder != before && progress)
                progress(int(inOrder));
        },
        stop);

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
        QList<PhotoCompressionResult> results =
            PhotoCompressionBatch::run(*service, request, width, stop, [&](int done) {
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, run, done, total] {
                        if (self && self->m_run == run && self->m_isCompressing)
                            self->setProgress({done, total});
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
    m_isCompressing = false;
    Q_EMIT isCompressingChanged();
    Q_EMIT finished();
}

} // namespace orvanta
