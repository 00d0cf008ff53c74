#include "sources/location_grouping_service.h"

#include "common/uuid_text.h"
#include "platform/image_io.h"
#include "sources/photo_library_service.h"
#include "sources/property_value.h"

#include <QDebug>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace orvanta {

namespace {

class SteadyLookupClock final : public LookupClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }

    bool waitUntil(TimePoint deadline, std::stop_token stop) override
    {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_until(lock, stop, deadline, [] { return false; });
        return !stop.stop_requested();
    }
};

// The readers of files: a pool of their own, so that a collection started from a thread of the
// global pool never waits on work queued behind itself.
QThreadPool& filePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        p->setExpiryTimeout(30'000);
        return p;
    }();
    return *pool;
}

bool onGlobe(double latitude, double longitude)
{
    // Written so that NaN fails too.
    return std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
}

// The grid of seeds. Bands of latitude one radius high: a seed within the radius of a point lies
// in the point's band or a neighbouring one. Within a band, cells of the same angular width
// across, wrapping at ±180°; how many of them a point must look at follows from the narrowest
// parallel the bands reach (all of the band near a pole).
class SeedGrid {
public:
    explicit SeedGrid(double radius)
        : m_radius(radius)
    {
        constexpr double earth = 6'371'000.0;
        const double degrees = radius / earth * 180.0 / std::numbers::pi;
        // A hair wider than the bound, so rounding never leaves a seed out.
        m_cellDegrees = std::max(degrees, 1e-7) * (1 + 1e-9);
        m_radiusAngle = radius / earth;
        m_bandCount = std::int64_t(std::floor(180.0 / m_cellDegrees)) + 1;
        m_cellsAcross = std::int64_t(std::ceil(360.0 / m_cellDegrees));
    }

    // The nearest seed within the radius (earliest on equal distances), or -1.
    qsizetype nearest(const LocationCoordinate& p, const QList<LocationCoordinate>& seeds) const
    {
        const std::int64_t band = bandOf(p.latitude);
        const std::int64_t cell = cellOf(p.longitude);
        // The reach across: sin(Δλ/2) ≤ sin(r/2R) / cos φ for the least cos φ of the bands.
        const double highest =
            std::min(90.0, std::fabs(p.latitude) + m_cellDegrees) * std::numbers::pi / 180.0;
        const double least = std::cos(highest);
        std::int64_t reach = m_cellsAcross; // the whole band
        if (least > 1e-12) {
            const double s = std::sin(m_radiusAngle / 2) / least;
            if (s < 1) {
                const double across = 2 * std::asin(s) * 180.0 / std::numbers::pi;
                reach = std::int64_t(std::ceil(across * (1 + 1e-9) / m_cellDegrees)) + 1;
            }
        }
        qsizetype best = -1;
        double bestDistance = 0;
        const auto consider = [&](qsizetype index) {
            const LocationCoordinate& seed = seeds[index];
            const double d =
                greatCircleMetres(p.latitude, p.longitude, seed.latitude, seed.longitude);
            if (!(d <= m_radius))
                return;
            if (best < 0 || d < bestDistance || (d == bestDistance && index < best)) {
                best = index;
                bestDistance = d;
            }
        };
        for (std::int64_t b = band - 1; b <= band + 1; ++b) {
            if (b < 0 || b >= m_bandCount)
                continue;
            const auto bandIt = m_bands.find(b);
            if (bandIt == m_bands.end())
                continue;
            const std::vector<qsizetype>& all = bandIt->second;
            if (2 * reach + 1 >= m_cellsAcross || std::int64_t(all.size()) <= 2 * reach + 1) {
                for (qsizetype index : all)
                    consider(index);
                continue;
            }
            for (std::int64_t c = cell - reach; c <= cell + reach; ++c) {
                const std::int64_t wrapped = ((c % m_cellsAcross) + m_cellsAcross) % m_cellsAcross;
                const auto it = m_cells.find(b * m_cellsAcross + wrapped);
                if (it != m_cells.end())
                    for (qsizetype index : it->second)
                        consider(index);
            }
        }
        return best;
    }

    void add(const LocationCoordinate& p, qsizetype index)
    {
        const std::int64_t band = bandOf(p.latitude);
        m_bands[band].push_back(index);
        m_cells[band * m_cellsAcross + cellOf(p.longitude)].push_back(index);
    }

private:
    std::int64_t bandOf(double latitude) const
    {
        return std::clamp<std::int64_t>(std::int64_t(std::floor((latitude + 90) / m_cellDegrees)),
                                        0, m_bandCount - 1);
    }
    std::int64_t cellOf(double longitude) const
    {
        const std::int64_t c = std::int64_t(std::floor((longitude + 180) / m_cellDegrees));
        return ((c % m_cellsAcross) + m_cellsAcross) % m_cellsAcross;
    }

    double m_radius;
    double m_cellDegrees = 1;
    double m_radiusAngle = 0;
    std::int64_t m_bandCount = 1;
    std::int64_t m_cellsAcross = 1;
    std::unordered_map<std::int64_t, std::vector<qsizetype>> m_bands;
    std::unordered_map<std::int64_t, std::vector<qsizetype>> m_cells;
};

} // namespace

std::shared_ptr<LookupClock> LookupClock::steady()
{
    static const std::shared_ptr<LookupClock> clock = std::make_shared<SteadyLookupClock>();
    return clock;
}

// ---- Name cache ----

quint64 PlaceNameCache::keyOf(double latitude, double longitude)
{
    const auto lat = quint64(std::llround(std::clamp(latitude, -90.0, 90.0) * 1e4) + 900'000);
    const auto lon = quint64(std::llround(std::clamp(longitude, -180.0, 180.0) * 1e4) + 1'800'000);
    return (lat << 32) | lon;
}

std::optional<std::optional<QString>> PlaceNameCache::find(double latitude, double longitude) const
{
    if (!onGlobe(latitude, longitude))
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto it = m_names.constFind(keyOf(latitude, longitude));
    if (it == m_names.cend())
        return std::nullopt;
    return *it;
}

void PlaceNameCache::insert(double latitude, double longitude, const std::optional<QString>& name)
{
    if (!onGlobe(latitude, longitude))
        return;
    std::lock_guard lock(m_mutex);
    // Full: start afresh rather than keep a list of ages; names are cheap to look up again.
    if (m_names.size() >= kCapacity)
        m_names.clear();
    m_names.insert(keyOf(latitude, longitude), name);
}

void PlaceNameCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_names.clear();
}

std::shared_ptr<PlaceNameCache> PlaceNameCache::shared()
{
    static const auto cache = std::make_shared<PlaceNameCache>();
    return cache;
}

// ---- Service ----

LocationGroupingService::LocationGroupingService(std::shared_ptr<ReverseGeocoder> geocoder,
                                                 std::shared_ptr<LookupClock> clock,
                                                 std::shared_ptr<PlaceNameCache> names)
    : m_geocoder(geocoder ? std::move(geocoder) : GazetteerGeocoder::shared())
    , m_clock(clock ? std::move(clock) : LookupClock::steady())
    , m_names(names                                       ? std::move(names)
              : m_geocoder == GazetteerGeocoder::shared() ? PlaceNameCache::shared()
                                                          : nullptr)
{
}

void LocationGroupingService::setAssetFetcher(AssetFetcher fetcher)
{
    m_fetchAssets = std::move(fetcher);
}

std::optional<LocationCoordinate>
LocationGroupingService::parseGPSCoordinate(const QVariantMap& properties)
{
    const auto gps =
        propertyDictionary(properties.value(QLatin1String(ImagePropertyKey::gpsDictionary)));
    if (!gps)
        return std::nullopt;
    const auto latitude = propertyNumber(gps->value(QStringLiteral("Latitude")));
    const auto latitudeRef = propertyText(gps->value(QStringLiteral("LatitudeRef")));
    const auto longitude = propertyNumber(gps->value(QStringLiteral("Longitude")));
    const auto longitudeRef = propertyText(gps->value(QStringLiteral("LongitudeRef")));
    if (!latitude || !latitudeRef || !longitude || !longitudeRef)
        return std::nullopt;
    LocationCoordinate c{*latitude, *longitude};
    if (*latitudeRef == QLatin1String("S"))
        c.latitude = -c.latitude;
    if (*longitudeRef == QLatin1String("W"))
        c.longitude = -c.longitude;
    if (!onGlobe(c.latitude, c.longitude) || (c.latitude == 0 && c.longitude == 0))
        return std::nullopt;
    return c;
}

std::optional<LocationCoordinate> LocationGroupingService::readFileCoordinate(const QString& path)
{
    const std::optional<ImageProperties> properties = ImageIo::metadataProperties(path);
    if (!properties)
        return std::nullopt;
    return parseGPSCoordinate(properties->values);
}

QList<LocatedPhoto> LocationGroupingService::collectPhotoLocations(const QList<PhotoItem>& photos,
                                                                   const Progress& progress,
                                                                   std::stop_token stop) const
{
    const int n = int(photos.size());
    const auto report = [&](const QString& phase, int processed) {
        if (progress)
            progress(phase, processed, n);
    };
    const QString checkingFiles = QStringLiteral("Checking file EXIF data…");
    const QString scanning = QStringLiteral("Scanning for GPS data…");
    const QString fetching = QStringLiteral("Fetching library locations…");

    QList<LocatedPhoto> result;
    QList<qsizetype> candidates; // positions in `photos` of library photos still to look up
    int filePhotos = 0;
    int filePhotosWithGPS = 0;
    int libraryPhotosWithGPS = 0;

    std::vector<std::optional<LocationCoordinate>> found;
    std::vector<int> chunkIndexes;
    for (int start = 0; start < n; start += kChunkSize) {
        if (stop.stop_requested())
            return result;
        const int end = std::min(n, start + kChunkSize);
        found.assign(size_t(end - start), std::nullopt);
        chunkIndexes.clear();
        for (int i = start; i < end; ++i)
            if (photos[i].fileURL)
                chunkIndexes.push_back(i);
        QtConcurrent::blockingMap(&filePool(), chunkIndexes, [&](int i) {
            found[size_t(i - start)] = readFileCoordinate(photos[i].fileURL->toLocalFile());
        });
        for (int i = start; i < end; ++i) {
            const PhotoItem& photo = photos[i];
            if (photo.fileURL) {
                ++filePhotos;
                if (const auto& c = found[size_t(i - start)]) {
                    ++filePhotosWithGPS;
                    result.append({photo, *c});
                    if (i % kChunkSize == 0)
                        report(checkingFiles, i);
                    continue;
                }
            }
            if (photo.assetIdentifier)
                candidates.append(i);
            if (i % kChunkSize == 0)
                report(scanning, i);
        }
    }

    if (!candidates.isEmpty()) {
        AssetFetcher fetch = m_fetchAssets;
        std::shared_ptr<PhotoLibraryService> library;
        if (!fetch) {
            library = std::make_shared<PhotoLibraryService>();
            fetch = [&library](const QStringList& ids) { return library->fetchAssets(ids); };
        }
        for (qsizetype start = 0; start < candidates.size(); start += kChunkSize) {
            if (stop.stop_requested())
                return result;
            const qsizetype end = std::min(candidates.size(), start + kChunkSize);
            report(fetching, filePhotos + int(end));
            QStringList ids;
            ids.reserve(end - start);
            for (qsizetype k = start; k < end; ++k)
                ids.append(*photos[candidates[k]].assetIdentifier);
            QHash<QString, LocationCoordinate> table;
            for (const PhotoAsset& asset : fetch(ids))
                // Taken as the library keeps it, 0, 0 included; only a non-number is no place.
                if (asset.location && std::isfinite(asset.location->latitude) &&
                    std::isfinite(asset.location->longitude))
                    table.insert(asset.localIdentifier,
                                 {asset.location->latitude, asset.location->longitude});
            for (qsizetype k = start; k < end; ++k) {
                const PhotoItem& photo = photos[candidates[k]];
                const auto it = table.constFind(*photo.assetIdentifier);
                if (it == table.cend())
                    continue;
                ++libraryPhotosWithGPS;
                result.append({photo, *it});
            }
        }
    }

    qInfo().noquote() << QStringLiteral("[LocationScan] Total: %1 | File-based: %2 (%3 with GPS) | "
                                        "Library: %4 (%5 with GPS) | Total with GPS: %6")
                             .arg(n)
                             .arg(filePhotos)
                             .arg(filePhotosWithGPS)
                             .arg(candidates.size())
                             .arg(libraryPhotosWithGPS)
                             .arg(result.size());
    return result;
}

QList<LocationCluster>
LocationGroupingService::clusterLocatedPhotos(const QList<LocatedPhoto>& located, double radius)
{
    QList<LocationCluster> clusters;
    QList<LocationCoordinate> seeds;
    // A radius that is not a number takes nothing in; each photo is then a place of its own.
    const bool joins = radius >= 0;
    SeedGrid grid(joins ? radius : 0);
    for (const LocatedPhoto& entry : located) {
        const qsizetype chosen = joins ? grid.nearest(entry.coordinate, seeds) : -1;
        if (chosen >= 0) {
            clusters[chosen].photos.append(entry.photo);
            continue;
        }
        LocationCluster cluster;
        cluster.id = newUuidText();
        cluster.coordinate = entry.coordinate;
        cluster.photos.append(entry.photo);
        grid.add(entry.coordinate, seeds.size());
        seeds.append(entry.coordinate);
        clusters.append(std::move(cluster));
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const LocationCluster& a, const LocationCluster& b) {
                         return a.photos.size() > b.photos.size();
                     });
    return clusters;
}

QList<LocationCluster> LocationGroupingService::clusterPhotos(const QList<PhotoItem>& photos,
                                                              double radius,
                                                              const Progress& progress,
                                                              std::stop_token stop) const
{
    const QList<LocatedPhoto> located = collectPhotoLocations(photos, progress, stop);
    if (stop.stop_requested())
        return {};
    return clusterLocatedPhotos(located, radius);
}

std::optional<QString> LocationGroupingService::reverseGeocode(double latitude, double longitude,
                                                               std::stop_token stop)
{
    std::lock_guard lock(m_mutex);
    if (m_names)
        if (const auto known = m_names->find(latitude, longitude))
            return *known;
    const auto spacing = m_geocoder->minimumLookupSpacing();
    if (m_lastGeocodeTime && spacing.count() > 0) {
        const LookupClock::TimePoint allowed = *m_lastGeocodeTime + spacing;
        // A caller that stopped waiting makes no lookup: the service's limit still holds.
        if (m_clock->now() < allowed && !m_clock->waitUntil(allowed, stop))
            return std::nullopt;
    }
    m_lastGeocodeTime = m_clock->now();
    const auto answer = m_geocoder->reverseGeocode(latitude, longitude);
    if (!answer)
        return std::nullopt; // a failure is not remembered: the next scan asks again
    const std::optional<QString> name =
        answer->isEmpty() ? std::nullopt : placeText(answer->first());
    if (m_names)
        m_names->insert(latitude, longitude, name);
    return name;
}

std::optional<LookupClock::TimePoint> LocationGroupingService::lastGeocodeTime() const
{
    std::lock_guard lock(m_mutex);
    return m_lastGeocodeTime;
}

std::optional<QString> LocationGroupingService::placeText(const Placemark& placemark)
{
    QStringList parts;
    for (const auto& part : {placemark.name, placemark.locality, placemark.administrativeArea})
        if (part && !parts.contains(*part))
            parts.append(*part);
    if (parts.isEmpty() && placemark.country)
        parts.append(*placemark.country);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

} // namespace orvanta
