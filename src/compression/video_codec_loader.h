#pragma once

#include "model/photo_item.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <stop_token>

class QThreadPool;

namespace orvanta {

class PostBox;
class VideoCompressionBackend;

// Reads the codec of each video a list shows, on worker threads, once per file-access
// generation. A video that leaves the screen before its read starts is not read.
class VideoCodecLoader : public QObject {
    Q_OBJECT
public:
    VideoCodecLoader(std::shared_ptr<VideoCompressionBackend> backend, QObject* parent = nullptr);
    ~VideoCodecLoader() override;

    // The videos shown now; a new generation reads every one of them again.
    void setWanted(const QList<PhotoItem>& videos, int generation);
    int inFlight() const { return int(m_running.size()); }

Q_SIGNALS:
    void codecLoaded(const QString& id, const QString& codec);

private:
    std::shared_ptr<VideoCompressionBackend> m_backend;
    std::shared_ptr<PostBox> m_box;
    QThreadPool* m_pool;
    int m_generation = 0;
    QSet<QString> m_done;
    QHash<QString, std::shared_ptr<std::stop_source>> m_running;
};

} // namespace orvanta
