#include "ui/browse/thumbnail_requester.h"

#include "common/post_to.h"
#include "platform/heap_trim.h"
#include "sources/thumbnail_cache.h"
#include "sources/thumbnail_load_limiter.h"

#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <stop_token>
#include <utility>

namespace orvanta {

struct ThumbnailRequester::Ticket {
    ThumbnailSubject subject;
    int pixels = 0;
    int height = 0;
    bool highQualityPass = true;
    int generation = 0;
    std::stop_source stop;
    int order = 0;                // place in the latest wanted list
    bool highQualityNext = false; // the load it waits for is the high-quality one

    // Quick loads first, each kind in the wanted order.
    std::pair<bool, int> turn() const { return {highQualityNext, order}; }
};

struct ThumbnailRequester::Shared {
    std::shared_ptr<ThumbnailSource> source;
    ThumbnailCache* cache = nullptr;
    ThumbnailLoadLimiter* limiter = nullptr;
    QThreadPool* pool = nullptr;
    std::shared_ptr<PostBox> box;
    // Touched only inside posts through the box, which run only while the requester lives.
    ThumbnailRequester* owner = nullptr;
};

// A granted permit, released exactly once: when the load is done, or at the latest when the job
// ends, whatever path it takes.
class ThumbnailRequester::Permit {
public:
    explicit Permit(ThumbnailLoadLimiter& limiter)
        : m_limiter(&limiter)
    {
    }
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    ~Permit() { release(); }

    void release()
    {
        if (m_limiter)
            m_limiter->releasePermit();
        m_limiter = nullptr;
    }

private:
    ThumbnailLoadLimiter* m_limiter;
};

namespace {

// The formats the raster painter draws fastest, made on the worker rather than in a paint.
QImage prepared(const QImage& image)
{
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return image.format() == format ? image : image.convertToFormat(format);
}

} // namespace

QThreadPool& ThumbnailRequester::pool()
{
    // The cache and the limiter are made first so that they outlive the pool, whose end waits for
    // the jobs that use them.
    ThumbnailCache::shared();
    ThumbnailLoadLimiter::shared();
    static QThreadPool instance;
    // Every load holds a permit, so a thread per permit (and one to spare) never queues one.
    static const bool configured = [] {
        instance.setMaxThreadCount(ThumbnailLoadLimiter::limit + 1);
        return true;
    }();
    Q_UNUSED(configured);
    return instance;
}

ThumbnailRequester::ThumbnailRequester(std::shared_ptr<ThumbnailSource> source, QObject* parent)
    : ThumbnailRequester(std::move(source), Environment{}, parent)
{
}

ThumbnailRequester::ThumbnailRequester(std::shared_ptr<ThumbnailSource> source,
                                       Environment environment, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->source = std::move(source);
    m_shared->cache = environment.cache ? environment.cache : &ThumbnailCache::shared();
    m_shared->limiter = environment.limiter ? environment.limiter : &ThumbnailLoadLimiter::shared();
    m_shared->pool = environment.pool ? environment.pool : &pool();
    m_shared->box = PostBox::to(this);
    m_shared->owner = this;
    m_trimTimer.setSingleShot(true);
    m_trimTimer.setInterval(trimDelay);
    connect(&m_trimTimer, &QTimer::timeout, this,
            [] { QThreadPool::globalInstance()->start(&returnFreeHeapMemory); });
}

ThumbnailRequester::~ThumbnailRequester()
{
    m_shared->box->close();
    for (const auto& ticket : std::as_const(m_tickets))
        ticket->stop.request_stop();
}

void ThumbnailRequester::setWanted(const QList<Want>& wants, int generation)
{
    QSet<QString> wanted;
    wanted.reserve(wants.size());
    int order = 0;
    for (const Want& want : wants) {
        if (want.pixels < 1 || want.subject.id.isEmpty() || wanted.contains(want.subject.id))
            continue;
        wanted.insert(want.subject.id);
        const auto existing = m_tickets.constFind(want.subject.id);
        if (existing != m_tickets.cend()) {
            Ticket& held = **existing;
            if (held.pixels == want.pixels &&
                held.height == (want.height > 0 ? want.height : want.pixels) &&
                held.highQualityPass == want.highQualityPass && held.generation == generation &&
                held.subject == want.subject) {
                held.order = order++;
                continue;
            }
            drop(*existing);
        }
        auto ticket = std::make_shared<Ticket>();
        ticket->subject = want.subject;
        ticket->pixels = want.pixels;
        ticket->height = want.height > 0 ? want.height : want.pixels;
        ticket->highQualityPass = want.highQualityPass;
        ticket->generation = generation;
        ticket->order = order++;
        m_tickets.insert(want.subject.id, ticket);
        start(ticket);
    }
    for (auto it = m_tickets.begin(); it != m_tickets.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        drop(it.value());
        m_images.remove(it.key());
        it = m_tickets.erase(it);
    }
    // The line follows the new order: what is in view now goes first.
    std::stable_sort(m_waiting.begin(), m_waiting.end(),
                     [](const auto& a, const auto& b) { return a->turn() < b->turn(); });
    admit();
}

QSet<QString> ThumbnailRequester::wantedIDs() const
{
    QSet<QString> ids;
    ids.reserve(m_tickets.size());
    for (auto it = m_tickets.cbegin(); it != m_tickets.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

bool ThumbnailRequester::isCurrent(const std::shared_ptr<Ticket>& ticket) const
{
    return !ticket->stop.stop_requested() && m_tickets.value(ticket->subject.id) == ticket;
}

void ThumbnailRequester::show(const QString& id, const QImage& image)
{
    m_images.insert(id, image);
    Q_EMIT thumbnailChanged(id);
}

namespace {

// Waits for a permit without blocking anyone, then runs `job(permit)` on the pool. A ticket that
// is stopped while it waits leaves the queue and runs nothing.
template <class Shared, class Permit, class Job>
void whenPermitted(const std::shared_ptr<Shared>& shared, std::stop_token stop, Job job)
{
    shared->limiter->acquirePermit(std::move(stop), [shared, job](bool granted) {
        if (!granted)
            return;
        // Decodes run at the program's own priority: they are what the user waits for, and at a
        // lower one a busy machine (a build on every other core) left the first screen grey for
        // seconds. The GUI thread keeps its turn as every woken thread does, and the limiter
        // keeps the decoders to a few cores.
        shared->pool->start([shared, job] {
            Permit permit(*shared->limiter);
            job(permit);
        });
    });
}

} // namespace

void ThumbnailRequester::drop(const std::shared_ptr<Ticket>& ticket)
{
    // A ticket waiting for a permit leaves the limiter's queue at once; a running load's result
    // is dropped when it arrives. Its place goes to the next in line.
    ticket->stop.request_stop();
    m_asking.remove(ticket.get());
    m_waiting.removeOne(ticket);
}

void ThumbnailRequester::start(const std::shared_ptr<Ticket>& ticket)
{
    const ThumbnailSubject& subject = ticket->subject;
    if (auto hit = m_shared->cache->cachedImage(subject.id, ticket->pixels, ticket->height)) {
        show(subject.id, *hit);
        continueWithHighQuality(ticket);
        return;
    }
    wait(ticket);
}

void ThumbnailRequester::wait(const std::shared_ptr<Ticket>& ticket)
{
    const auto place =
        std::upper_bound(m_waiting.begin(), m_waiting.end(), ticket,
                         [](const auto& a, const auto& b) { return a->turn() < b->turn(); });
    m_waiting.insert(place, ticket);
}

void ThumbnailRequester::admit()
{
    while (m_asking.size() < askingAtOnce && !m_waiting.isEmpty()) {
        const std::shared_ptr<Ticket> ticket = m_waiting.takeFirst();
        if (!isCurrent(ticket))
            continue;
        m_asking.insert(ticket.get());
        ++m_loadsStarted;
        m_trimTimer.start();
        if (ticket->highQualityNext)
            loadHighQuality(ticket);
        else
            loadQuick(ticket);
    }
}

void ThumbnailRequester::finished(const std::shared_ptr<Ticket>& ticket)
{
    m_trimTimer.start();
    m_asking.remove(ticket.get());
    admit();
}

void ThumbnailRequester::loadQuick(const std::shared_ptr<Ticket>& ticket)
{
    const auto shared = m_shared;
    whenPermitted<Shared, Permit>(
        shared, ticket->stop.get_token(), [shared, ticket](Permit& permit) {
            const std::stop_token stop = ticket->stop.get_token();
            if (stop.stop_requested())
                return;
            const ThumbnailSubject& subject = ticket->subject;
            std::optional<QImage> image = shared->source->quickImage(subject, ticket->pixels, stop);
            permit.release();
            // A ticket dropped meanwhile stores nothing and shows nothing.
            if (stop.stop_requested())
                return;
            std::optional<QImage> result;
            if (image && !image->isNull())
                result = shared->cache->store(prepared(*image), subject.id, ticket->pixels,
                                              ticket->height, false);
            shared->box->post(
                [shared, ticket, result] { shared->owner->quickLoaded(ticket, result); });
        });
}

void ThumbnailRequester::quickLoaded(const std::shared_ptr<Ticket>& ticket,
                                     std::optional<QImage> image)
{
    finished(ticket);
    if (!isCurrent(ticket))
        return;
    if (image) {
        show(ticket->subject.id, *image);
    } else if (m_images.remove(ticket->subject.id) > 0) {
        Q_EMIT thumbnailChanged(ticket->subject.id);
    }
    continueWithHighQuality(ticket);
}

void ThumbnailRequester::continueWithHighQuality(const std::shared_ptr<Ticket>& ticket)
{
    if (!ticket->highQualityPass || !ticket->subject.hasHighQualityPass())
        return;
    if (m_shared->cache->hasHighQuality(ticket->subject.id, ticket->pixels, ticket->height))
        return;
    // Only a tile still shown after the delay asks; a quick scroll past asks for nothing.
    QTimer::singleShot(highQualityDelay, this, [this, weak = std::weak_ptr<Ticket>(ticket)] {
        const auto alive = weak.lock();
        if (!alive || !isCurrent(alive))
            return;
        alive->highQualityNext = true;
        wait(alive);
        admit();
    });
}

void ThumbnailRequester::loadHighQuality(const std::shared_ptr<Ticket>& ticket)
{
    const auto shared = m_shared;
    whenPermitted<Shared, Permit>(
        shared, ticket->stop.get_token(), [shared, ticket](Permit& permit) {
            const std::stop_token stop = ticket->stop.get_token();
            if (stop.stop_requested())
                return;
            const ThumbnailSubject& subject = ticket->subject;
            std::optional<QImage> image =
                shared->source->highQualityImage(*subject.assetIdentifier, ticket->pixels, stop);
            permit.release();
            if (stop.stop_requested())
                return;
            std::optional<QImage> stored;
            if (image && !image->isNull())
                stored = shared->cache->store(prepared(*image), subject.id, ticket->pixels,
                                              ticket->height, true);
            shared->box->post(
                [shared, ticket, stored] { shared->owner->highQualityLoaded(ticket, stored); });
        });
}

void ThumbnailRequester::highQualityLoaded(const std::shared_ptr<Ticket>& ticket,
                                           const std::optional<QImage>& image)
{
    finished(ticket);
    // Without a high-quality image the quick one stays.
    if (image && isCurrent(ticket))
        show(ticket->subject.id, *image);
}

} // namespace orvanta
