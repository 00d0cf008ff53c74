#pragma once

#include "ui/browse/thumbnail_source.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class QThreadPool;

namespace orvanta {

class PostBox;
class ThumbnailCache;
class ThumbnailLoadLimiter;

// Turns the tiles a view shows into thumbnail loads, one ticket per photo, and holds the last
// image loaded for each so the view can draw it (scaled, while a new size is on its way).
//
// A ticket looks in the memory cache first (a hit takes no permit and shows at once); otherwise
// it waits for a permit of the load limiter, decodes or asks the library on a worker thread,
// stores the result and shows it. Photos-library items still wanted 150 ms after their quick
// image ask once more for a high-quality one; a quick image never replaces a high-quality one.
// A ticket that is no longer wanted leaves the limiter's queue, or its result is dropped; a
// granted permit is released exactly once on every path. Lives on the GUI thread.
class ThumbnailRequester : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds highQualityDelay{150};
    // Once loads have rested this long, the memory the decoders freed goes back to the system.
    static constexpr std::chrono::milliseconds trimDelay{1000};

    struct Want {
        ThumbnailSubject subject;
        int pixels = 0; // side of the square; loads below 1 pixel are never started
        int height = 0; // a rectangle `pixels` wide and this high instead; 0: the square
        // Photos-library items ask for a high-quality image after their quick one.
        bool highQualityPass = true;
    };

    // The cache, limiter and worker pool the loads use; the application's own by default.
    struct Environment {
        ThumbnailCache* cache = nullptr;
        ThumbnailLoadLimiter* limiter = nullptr;
        QThreadPool* pool = nullptr;
    };

    explicit ThumbnailRequester(std::shared_ptr<ThumbnailSource> source, QObject* parent = nullptr);
    ThumbnailRequester(std::shared_ptr<ThumbnailSource> source, Environment environment,
                       QObject* parent = nullptr);
    ~ThumbnailRequester() override;

    // The thumbnails wanted now (a view's visible tiles), replacing the previous set: tickets of
    // photos no longer wanted are dropped with their images; a photo wanted at another size or
    // file-access generation starts again and keeps its old image until the new one arrives.
    void setWanted(const QList<Want>& wants, int generation = 0);
    void clear() { setWanted({}); }

    // The image to draw for a photo (loaded for that id, perhaps at another size); null if none.
    QImage image(const QString& id) const { return m_images.value(id); }
    int ticketCount() const { return static_cast<int>(m_tickets.size()); }
    QSet<QString> wantedIDs() const;
    // Loads that asked for a permit since construction (memory hits do not count).
    qint64 loadsStarted() const { return m_loadsStarted; }

    // The worker threads of thumbnail loads.
    static QThreadPool& pool();

Q_SIGNALS:
    // The image held for the photo changed (or was dropped after a failed load).
    void thumbnailChanged(const QString& id);

private:
    struct Ticket;
    struct Shared;
    class Permit;

    void start(const std::shared_ptr<Ticket>& ticket);
    void quickLoaded(const std::shared_ptr<Ticket>& ticket, std::optional<QImage> image);
    void continueWithHighQuality(const std::shared_ptr<Ticket>& ticket);
    void startHighQuality(const std::shared_ptr<Ticket>& ticket);
    void highQualityLoaded(const std::shared_ptr<Ticket>& ticket, const QImage& image);
    bool isCurrent(const std::shared_ptr<Ticket>& ticket) const;
    void show(const QString& id, const QImage& image);

    std::shared_ptr<Shared> m_shared;
    QTimer m_trimTimer;
    QHash<QString, std::shared_ptr<Ticket>> m_tickets;
    QHash<QString, QImage> m_images;
    qint64 m_loadsStarted = 0;
};

} // namespace orvanta
