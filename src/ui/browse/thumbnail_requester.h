#pragma once

#include "sources/thumbnail_load_limiter.h"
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

// Turns the tiles a view shows into thumbnail loads, one ticket per photo, and holds the last
// image loaded for each so the view can draw it (scaled, while a new size is on its way).
//
// A ticket looks in the memory cache first (a hit takes no permit and shows at once); otherwise
// it waits its turn, takes a permit of the load limiter, decodes or asks the library on a worker
// thread, stores the result and shows it. The turn follows the order of the latest wanted list
// (a view lists the tiles in view first, top to bottom): only the first few waiting tickets ask
// the limiter at a time, so a tile that comes into view goes ahead of every tile still waiting
// from before, and the limiter's shared queue never fills with one view's backlog. Photos-library
// items still wanted 150 ms after their quick image ask once more for a high-quality one, after
// every quick load; a quick image never replaces a high-quality one. A ticket that is no longer
// wanted leaves the limiter's queue, or its result is dropped; a granted permit is released
// exactly once on every path. Lives on the GUI thread.
class ThumbnailRequester : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds highQualityDelay{150};
    // Once loads have rested this long, the memory the decoders freed goes back to the system.
    static constexpr std::chrono::milliseconds trimDelay{1000};
    // Tickets of one requester asking the limiter at once: the running loads and as many ready
    // to take a permit the moment one is released.
    static constexpr int askingAtOnce = 2 * ThumbnailLoadLimiter::limit;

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

    // The thumbnails wanted now (a view's visible tiles, the most wanted first), replacing the
    // previous set: tickets of photos no longer wanted are dropped with their images; a photo
    // wanted at another size or file-access generation starts again and keeps its old image until
    // the new one arrives; waiting tickets take their turns in the new order.
    void setWanted(const QList<Want>& wants, int generation = 0);
    void clear() { setWanted({}); }

    // The image to draw for a photo (loaded for that id, perhaps at another size); null if none.
    QImage image(const QString& id) const { return m_images.value(id); }
    int ticketCount() const { return static_cast<int>(m_tickets.size()); }
    // Tickets asking the limiter or loading now, and tickets waiting for their turn to ask.
    int askingCount() const { return static_cast<int>(m_asking.size()); }
    int waitingCount() const { return static_cast<int>(m_waiting.size()); }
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
    // Puts a ticket in line for a load (its quick one, or its high-quality one).
    void wait(const std::shared_ptr<Ticket>& ticket);
    // Lets the first waiting tickets ask the limiter while fewer than askingAtOnce do.
    void admit();
    void loadQuick(const std::shared_ptr<Ticket>& ticket);
    void loadHighQuality(const std::shared_ptr<Ticket>& ticket);
    // A load of `ticket` ended (or was dropped): its place goes to the next in line.
    void finished(const std::shared_ptr<Ticket>& ticket);
    void quickLoaded(const std::shared_ptr<Ticket>& ticket, std::optional<QImage> image);
    void continueWithHighQuality(const std::shared_ptr<Ticket>& ticket);
    void highQualityLoaded(const std::shared_ptr<Ticket>& ticket,
                           const std::optional<QImage>& image);
    bool isCurrent(const std::shared_ptr<Ticket>& ticket) const;
    void drop(const std::shared_ptr<Ticket>& ticket);
    void show(const QString& id, const QImage& image);

    std::shared_ptr<Shared> m_shared;
    QTimer m_trimTimer;
    QHash<QString, std::shared_ptr<Ticket>> m_tickets;
    QHash<QString, QImage> m_images;
    // Tickets in line, the most wanted first, and those asking or loading now.
    QList<std::shared_ptr<Ticket>> m_waiting;
    QSet<Ticket*> m_asking;
    qint64 m_loadsStarted = 0;
};

} // namespace orvanta
