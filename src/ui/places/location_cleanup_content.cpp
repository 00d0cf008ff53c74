/*
 * Works out what the location screen shows from a snapshot of its inputs, without touching a
 * widget. make picks the page and fills the texts of the other pages too, so the view can copy the
 * whole result over without asking which page is up. The remaining functions format one place or
 * turn the clusters into map pins.
 */
#include "ui/places/location_cleanup_content.h"

#include "common/plural.h"

namespace orvanta {

LocationCleanupContent LocationCleanupContent::make(const Inputs& in, const QLocale& locale)
{
    LocationCleanupContent out;
    const qsizetype clusterCount = in.clusters ? in.clusters->size() : 0;
    // The order decides: with no photos, a running scan or old clusters do not matter, and a
    // rescan shows progress although the earlier clusters are still there.
    if (in.photoCount == 0)
        out.page = Page::noPhotos;
    else if (in.isLoading)
        out.page = Page::progress;
    else if (clusterCount > 0)
        out.page = Page::results;
    else
        out.page = Page::start;

    out.startText =
        QStringLiteral("Scan %1 %2 for GPS location data and cluster them on a map.")
            .arg(locale.toString(in.photoCount), nounFor(in.photoCount, u"photo", u"photos"));
    out.phaseText = in.loadingPhase;
    out.determinate = in.loadingTotal >= 1;
    out.progressCountText =
        out.determinate
            ? QStringLiteral("%1 of %2 %3")
                  .arg(locale.toString(in.loadingProcessed), locale.toString(in.loadingTotal),
                       nounFor(in.loadingTotal, u"photo", u"photos"))
            : QStringLiteral("%1 %2").arg(locale.toString(in.photoCount),
                                          nounFor(in.photoCount, u"photo", u"photos"));
    // At least 1, because a range of 0 to 0 turns a QProgressBar into a busy bar. The value is
    // then held inside the range: 7 processed of 5 gives 5.
    out.progressMaximum = std::max(in.loadingTotal, 1);
    out.progressValue = std::clamp(in.loadingProcessed, 0, out.progressMaximum);

    // Adds up cluster sizes, so a photo held by two clusters would count twice; a null list gives
    // 0.
    qint64 photos = 0;
    if (in.clusters)
        for (const LocationCluster& cluster : *in.clusters)
            photos += cluster.photos.size();
    out.headerCountText = QStringLiteral("(%1 • %2 %3)")
                              .arg(counted(clusterCount, u"location", u"locations"),
                                   locale.toString(photos), nounFor(photos, u"photo", u"photos"));
    return out;
}

QString LocationCleanupContent::placeNameText(const LocationCluster& cluster)
{
    return cluster.placeName.value_or(QStringLiteral("Unknown"));
}

QString LocationCleanupContent::photoCountText(qsizetype count)
{
    return counted(count, u"photo", u"photos");
}

QList<MapPin> LocationCleanupContent::pins(const QList<LocationCluster>& clusters)
{
    QList<MapPin> pins;
    pins.reserve(clusters.size());
    for (const LocationCluster& cluster : clusters) {
        const int count = int(cluster.photos.size());
        // The pin carries the cluster's own id, by which a clicked pin is traced back to its
        // place.
        pins.append({cluster.id, cluster.coordinate.latitude, cluster.coordinate.longitude,
                     QString::number(count), count});
    }
    return pins;
}

} // namespace orvanta
