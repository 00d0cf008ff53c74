/*
 * Checks on a pool thread which videos have their file and hands the set of their ids back through
 * a post box, so that exists() only looks into memory. Each refresh takes a new generation number,
 * and a result is stored and announced only if no later refresh has begun.
 */
#include "compression/video_file_presence.h"

#include "common/post_to.h"
#include "compression/video_compression_backend.h"

#include <QThreadPool>

namespace orvanta {

VideoFilePresence::VideoFilePresence(std::shared_ptr<VideoCompressionBackend> backend,
                                     QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_box(PostBox::to(this))
{
}

VideoFilePresence::~VideoFilePresence()
{
    // A check still under way stops before its next file once the box is closed.
    m_box->close();
}

void VideoFilePresence::refresh(const QList<PhotoItem>& videos)
{
    QList<std::pair<QString, QString>> files;
    files.reserve(videos.size());
    for (const PhotoItem& item : videos)
        if (item.fileURL && item.fileURL->isLocalFile())
            files.append({item.id, item.fileURL->toLocalFile()});
    const quint64 generation = ++m_generation;
    ++m_pending;
    QThreadPool::globalInstance()->start(
        [backend = m_backend, box = m_box, files = std::move(files), generation, this] {
            QSet<QString> present;
            for (const auto& [id, path] : files) {
                if (!box->isOpen())
                    return;
                VideoScreenWork::note(VideoScreenWork::Kind::fileCheck);
                if (backend->fileExists(path))
                    present.insert(id);
            }
            box->post([this, generation, present = std::move(present)] {
                // Counted down before the generation test, since a replaced check has ended too
                // and isRefreshing() would otherwise stay true.
                --m_pending;
                if (generation != m_generation)
                    return;
                m_present = present;
                Q_EMIT changed();
            });
        });
}

} // namespace orvanta
