#include "ui/places/location_cleanup_content.h"

namespace orvanta {

namespace {

QString photosWord(qint64 count)
{
    return count == 1 ? QStringLiteral("photo") : QStringLiteral("photos");
}

} // namespace

LocationCleanupContent LocationCleanupContent::make(const Inputs& in, const QLocale& locale)
{
    LocationCleanupContent out;
    const qsizetype clusterCount = in.clusters ? in.clusters->size() : 0;
    if (in.photoCount == 0)
        out.page = Page::noPhotos;
    else if (in.isLoading)
        out.page = Page::progress;
    else if (clusterCount > 0)
        out.page = Page::results;
    else
        out.page = Page::start;

    out.startText = QStringLiteral("Scan %1 %2 for GPS location data and cluster them on a map.")
                        .arg(locale.toString(in.photoCount), photosWord(in.photoCount));
    out.phaseText = in.loadingPhase;
    out.determinate = in.loadingTotal >= 1;
    out.progressCountText =
        out.determinate ? QStringLiteral("%1 of %2 %3")
                              .arg(locale.toString(in.loadingProcessed),
                                   locale.toString(in.loadingTotal), photosWord(in.loadingTotal))
                        : QStringLiteral("%1 %2").arg(locale.toString(in.photoCount),
                                                      photosWord(in.photoCount));
    out.progressMaximum = std::max(in.loadingTotal, 1);
    out.progressValue = std::clamp(in.loadingProcessed, 0, out.progressMaximum);

    qint64 photos = 0;
    if (in.clusters)
        for (const LocationCluster& cluster : *in.clusters)
            photos += cluster.photos.size();
    out.headerCountText =
        QStringLiteral("(%1 %2 • %3 %4)")
            .arg(QString::number(clusterCount),
                 clusterCount == 1 ? QStringLiteral("location") : QStringLiteral("locations"),
                 locale.toString(photos), photosWord(photos));
    return out;
}

QString LocationCleanupContent::placeNameText(const LocationCluster& cluster)
{
    return cluster.placeName.value_or(QStringLiteral("Unknown"));
}

QString LocationCleanupContent::photoCountText(qsizetype count)
{
    return QStringLiteral("%1 %2").arg(QString::number(count), photosWord(count));
}

QList<MapPin> LocationCleanupContent::pins(const QList<LocationCluster>& clusters)
{
    QList<MapPin> pins;
    pins.reserve(clusters.size());
    for (const LocationCluster& cluster : clusters) {
        const int count = int(cluster.photos.size());
        pins.append({cluster.id, cluster.coordinate.latitude, cluster.coordinate.longitude,
                     QString::number(count), count});
    }
    return pins;
}

} // namespace orvanta
