/*
 * Keeps a small pool reading codecs for the videos on screen and emits each one found. setWanted
 * compares the list with what is done or running, starts the missing reads and abandons those no
 * longer wanted; answers come back through the post box, where stale ones are dropped.
 */
#include "compression/video_codec_loader.h"

#include "common/post_to.h"
#include "compression/video_compression_backend.h"

#include <QThreadPool>

namespace orvanta {

VideoCodecLoader::VideoCodecLoader(std::shared_ptr<VideoCompressionBackend> backend,
                                   QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_box(PostBox::to(this))
    , m_pool(new QThreadPool(this))
{
    // Header reads are short; two at a time keep up with scrolling.
    m_pool->setMaxThreadCount(2);
}

VideoCodecLoader::~VideoCodecLoader()
{
    // The box is closed first so that late answers do not reach a dying object. Clearing the pool
    // drops queued reads, leaving only running ones to wait for.
    m_box->close();
    for (const auto& stop : std::as_const(m_running))
        stop->request_stop();
    m_pool->clear();
    m_pool->waitForDone();
}

void VideoCodecLoader::setWanted(const QList<PhotoItem>& videos, int generation)
{
    if (generation != m_generation) {
        m_generation = generation;
        m_done.clear();
        for (const auto& stop : std::as_const(m_running))
            stop->request_stop();
        m_running.clear();
    }
    QSet<QString> wanted;
    for (const PhotoItem& item : videos) {
        wanted.insert(item.id);
        if (m_done.contains(item.id) || m_running.contains(item.id))
            continue;
        auto stop = std::make_shared<std::stop_source>();
        m_running.insert(item.id, stop);
        m_pool->start([backend = m_backend, box = m_box, item, stop, generation, this] {
            if (stop->stop_requested())
                return;
            VideoScreenWork::note(VideoScreenWork::Kind::codecProbe);
            const std::optional<QString> codec = backend->videoCodec(item);
            box->post([this, id = item.id, codec, stop, generation] {
                // Comparing the stop source, not just the id, matters when a video scrolls away
                // and back: the second read has a new source, so the first one's answer is
                // ignored.
                if (generation != m_generation || m_running.value(id) != stop)
                    return;
                m_running.remove(id);
                // Marked done even without a codec, so an unreadable video is not retried until
                // the generation changes.
                m_done.insert(id);
                if (codec)
                    Q_EMIT codecLoaded(id, *codec);
            });
        });
    }
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->request_stop();
        it = m_running.erase(it);
    }
}

} // namespace orvanta
