/*
 * Groups the photo list into places on a worker thread and hands the result to the application
 * state. The worker has its own snapshot of the list and reports back through posted calls, which
 * take effect only while their run is still the current one. Meanwhile the object watches the
 * list: photos that leave it are taken out of the result, but a list that was cleared or gained
 * photos makes the result void. A run that is not cut short by destruction ends in `finished`,
 * with true only if the places were stored.
 */
#include "places/location_scan.h"

#include "common/post_to.h"
#include "state/app_state.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stop_token>
#include <utility>

namespace orvanta {

// The state of one scan, whose address also serves as its identity: posted calls compare it with
// m_run. The worker gets only the stop token and does not read the other fields.
struct LocationScan::Run {
    std::stop_source stop;
    qsizetype lastCount = 0;
    bool changed = false;   // the list changed shape meanwhile
    bool overtaken = false; // it was cleared or added to
};

LocationScan::LocationScan(AppState& appState, std::shared_ptr<LocationGroupingService> service,
                           QObject* parent)
    : QObject(parent)
    , m_appState(appState)
    , m_service(service ? std::move(service) : std::make_shared<LocationGroupingService>())
    , m_loadingPhase(scanningPhase())
{
    connect(&m_appState, &AppState::photosChanged, this, &LocationScan::photosChanged);
}

// Asks the worker to stop but does not wait for it. The worker shares ownership of the service and
// holds its own photo list, so neither depends on this object's lifetime.
LocationScan::~LocationScan()
{
    if (m_run)
        m_run->stop.request_stop();
}

QString LocationScan::scanningPhase()
{
    return QStringLiteral("Scanning for GPS data…");
}

QString LocationScan::resolvingPhase()
{
    return QStringLiteral("Resolving place names…");
}

void LocationScan::setIsLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void LocationScan::reportProgress(const QString& phase, int processed, int total)
{
    if (m_loadingPhase != phase) {
        m_loadingPhase = phase;
        Q_EMIT loadingPhaseChanged();
    }
    if (m_loadingProcessed != processed) {
        m_loadingProcessed = processed;
        Q_EMIT loadingProcessedChanged();
    }
    if (m_loadingTotal != total) {
        m_loadingTotal = total;
        Q_EMIT loadingTotalChanged();
    }
}

void LocationScan::scanLocations()
{
    // A call during a running scan is ignored; it neither restarts nor queues.
    if (m_isLoading)
        return;
    const PhotoList photos = m_appState.photos(); // shared, not copied
    auto run = std::make_shared<Run>();
    run->lastCount = photos.size();
    m_run = run;

    setIsLoading(true);
    reportProgress(scanningPhase(), 0, int(photos.size()));

    auto box = PostBox::to(this);
    auto service = m_service;
    const std::stop_token stop = run->stop.get_token();
    // Every post is checked against the run it belongs to: a cancelled or replaced run posts
    // into nothing.
    const auto post = [box, run, this](auto call) {
        // The comparison happens when the call is delivered, not when it is posted, so reports
        // already queued at a cancel are dropped too.
        box->post([run, this, call = std::move(call)]() mutable {
            if (m_run == run)
                call(this);
        });
    };
    (void)QtConcurrent::run([photos, service, stop, post] {
        QList<LocationCluster> clusters = service->clusterPhotos(
            photos, kRadiusMetres,
            [&post](const QString& phase, int processed, int total) {
                post([=](LocationScan* self) { self->reportProgress(phase, processed, total); });
            },
            stop);
        if (stop.stop_requested())
            return;
        const int total = int(photos.size());
        post([total](LocationScan* self) {
            // Keeps the count reached by the grouping, so only the phase text and perhaps the
            // total change.
            self->reportProgress(resolvingPhase(), self->m_loadingProcessed, total);
        });
        // Clusters beyond the limit keep whatever name they have, possibly none. With fewer
        // clusters than the limit, each is visited.
        const qsizetype named = std::min<qsizetype>(clusters.size(), kMaximumLookups);
        for (qsizetype i = 0; i < named; ++i) {
            // Checked before each cluster, so a cancel does not have to wait for the remaining
            // lookups.
            if (stop.stop_requested())
                return;
            LocationCluster& cluster = clusters[i];
            if (!cluster.placeName)
                cluster.placeName = service->reverseGeocode(cluster.coordinate.latitude,
                                                            cluster.coordinate.longitude, stop);
        }
        if (stop.stop_requested())
            return;
        // What the list held at the start, for telling later what joined it.
        QSet<QString> startIDs;
        startIDs.reserve(photos.size());
        for (const PhotoItem& photo : photos)
            startIDs.insert(photo.id);
        post([clusters = std::move(clusters), startIDs = std::move(startIDs)](
                 LocationScan* self) mutable { self->finish(std::move(clusters), startIDs); });
    });
}

void LocationScan::cancel()
{
    if (!m_run)
        return;
    // Asking for the stop ends the work early; letting go of the run is what makes its queued
    // calls void. Both come before the signals, so a slot may start a new scan at once.
    m_run->stop.request_stop();
    m_run.reset();
    setIsLoading(false);
    Q_EMIT finished(false);
}

void LocationScan::photosChanged()
{
    if (!m_run || m_appState.isFlagsOnlyChange())
        return;
    const qsizetype count = m_appState.photos().size();
    m_run->changed = true;
    // A higher count proves an addition, and zero means the list was emptied, even if it is
    // refilled later. Removing one photo and adding another in a single change leaves the count
    // equal; `finish` catches that by identifier.
    if (count == 0 || count > m_run->lastCount)
        m_run->overtaken = true;
    m_run->lastCount = count;
}

void LocationScan::finish(QList<LocationCluster> clusters, const QSet<QString>& startIDs)
{
    // The run ends before anything else, so photosChanged returns early if storing the clusters
    // sets it off.
    const std::shared_ptr<Run> run = std::exchange(m_run, nullptr);
    bool overtaken = run->overtaken;
    // Without a change of shape the identifiers need no comparison. Otherwise a single photo
    // unknown at the start is enough to void the result.
    if (!overtaken && run->changed)
        for (const PhotoItem& photo : m_appState.photos())
            if (!startIDs.contains(photo.id)) {
                overtaken = true;
                break;
            }
    if (overtaken) {
        setIsLoading(false);
        Q_EMIT finished(false);
        return;
    }
    // Photos that left the list meanwhile do not come back with the places.
    if (run->changed) {
        bool removed = false;
        for (LocationCluster& cluster : clusters) {
            const qsizetype before = cluster.photos.size();
            cluster.photos.removeIf(
                [this](const PhotoItem& p) { return !m_appState.photoPosition(p.id).has_value(); });
            removed = removed || cluster.photos.size() != before;
        }
        // Removals can empty a cluster or upset the order by size, so both are put right. Clusters
        // of equal size keep their order.
        if (removed) {
            clusters.removeIf([](const LocationCluster& c) { return c.photos.isEmpty(); });
            std::stable_sort(clusters.begin(), clusters.end(),
                             [](const LocationCluster& a, const LocationCluster& b) {
                                 return a.photos.size() > b.photos.size();
                             });
        }
    }
    // The clusters are stored before the signals go out, so a slot reacting to them finds the new
    // places.
    m_appState.setLocationClusters(std::move(clusters));
    setIsLoading(false);
    Q_EMIT finished(true);
}

} // namespace orvanta
