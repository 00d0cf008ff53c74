/*
 * Connects the video screen's backend interface to the real compression service and the file
 * system, and counts the screen's blocking work. The backend forwards its calls, while the
 * counters are process-wide atomics that any thread may raise through note.
 */
#include "compression/video_compression_backend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <array>

namespace orvanta {

namespace {

class SystemBackend final : public VideoCompressionBackend {
public:
    explicit SystemBackend(std::shared_ptr<TrashService> trash)
        : m_service(VideoCompressionService::Environment{std::move(trash), {}})
    {
    }

    std::expected<VideoExport, VideoCompressionFailure>
    compress(const PhotoItem& item, CompressionPreset preset,
             const VideoCompressionService::Options& options) override
    {
        return m_service.compress(item, preset, options);
    }
    QList<CompressionResult>
    compressBatch(const QList<PhotoItem>& items, CompressionPreset preset,
                  const std::function<void(int, int)>& progress,
                  const VideoCompressionService::BatchOptions& options) override
    {
        return m_service.compressBatch(items, preset, progress, options);
    }
    std::optional<QString> videoCodec(const PhotoItem& item) override
    {
        // The codec and thumbnail reads are static functions of the service, so they use neither
        // m_service nor its Trash.
        return VideoCompressionService::videoCodec(item);
    }
    std::optional<QImage> thumbnail(const PhotoItem& item) override
    {
        return VideoCompressionService::thumbnail(item);
    }
    bool fileExists(const QString& path) override
    {
        const QFileInfo info(path);
        // A folder at the path does not count, nor does a symbolic link whose target is gone.
        return info.exists() && info.isFile();
    }

private:
    VideoCompressionService m_service;
};

// Must equal the number of values in VideoScreenWork::Kind, whose values index both arrays; a
// further kind without a larger size would write past their end.
constexpr std::size_t kKinds = 3;
std::array<std::atomic<qint64>, kKinds> g_total{};
std::array<std::atomic<qint64>, kKinds> g_onGui{};

} // namespace

std::shared_ptr<VideoCompressionBackend>
VideoCompressionBackend::system(std::shared_ptr<TrashService> trash)
{
    return std::make_shared<SystemBackend>(std::move(trash));
}

void VideoScreenWork::note(Kind kind)
{
    const auto index = std::size_t(kind);
    // Relaxed order is enough because the counts guard no other data. The two arrays are not
    // updated as one step, so a reader may briefly see the total ahead.
    g_total[index].fetch_add(1, std::memory_order_relaxed);
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to compare with, and only the total
    // grows.
    if (app && QThread::currentThread() == app->thread())
        g_onGui[index].fetch_add(1, std::memory_order_relaxed);
}

qint64 VideoScreenWork::total(Kind kind)
{
    return g_total[std::size_t(kind)].load(std::memory_order_relaxed);
}

qint64 VideoScreenWork::onGuiThread(Kind kind)
{
    return g_onGui[std::size_t(kind)].load(std::memory_order_relaxed);
}

void VideoScreenWork::reset()
{
    // Counters are cleared one by one, so work noted meanwhile may survive in one array and not
    // the other; reset while no work is running.
    for (auto& count : g_total)
        count.store(0);
    for (auto& count : g_onGui)
        count.store(0);
}

} // namespace orvanta
