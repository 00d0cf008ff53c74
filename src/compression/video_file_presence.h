#pragma once

#include "model/photo_item.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace orvanta {

class PostBox;
class VideoCompressionBackend;

// Which videos still have their file, as last seen by a check on a worker thread. The screen
// refreshes it when it is shown, after each export and after each move to the Trash, and reads
// it while drawing without touching the disk. Until the first check ends no file counts as there.
class VideoFilePresence : public QObject {
    Q_OBJECT
public:
    VideoFilePresence(std::shared_ptr<VideoCompressionBackend> backend, QObject* parent = nullptr);
    ~VideoFilePresence() override;

    // Checks the files of these videos again; a newer refresh replaces an older one under way.
    void refresh(const QList<PhotoItem>& videos);
    bool exists(const QString& id) const { return m_present.contains(id); }
    bool isRefreshing() const { return m_pending > 0; }

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<VideoCompressionBackend> m_backend;
    std::shared_ptr<PostBox> m_box;
    QSet<QString> m_present;
    quint64 m_generation = 0;
    int m_pending = 0;
};

} // namespace orvanta
