#include "sources/location_grouping_service.h"

#include "platform/gps_block_reader.h"
#include "platform/image_io.h"
#include "sources/photo_library_service.h"
#include "sources/property_value.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <numbers>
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
// in the point's band or a neighbouring one. Each band is cut into cells across, wrapping at
// ±180°, as wide as the reach of the radius along the narrowest parallel of the bands around it,
// so that a point looks at three cells in each of three bands (all of a band near a pole).
class SeedGrid {
public:
    explicit SeedGrid(double radius)
        : m_radius(radius)
    {
        constexpr double earth = 6'371'000.0;
        const double degrees = radius / earth * 180.0 / std::numbers::pi;
        // A hair wider than the bound, so rounding never leaves a seed out.
        m_bandDegrees = std::max(degrees, 1e-7) * (1 + 1e-9);
        m_halfAngleSine = std::sin(radius / earth / 2);
        m_bandCount = std::int64_t(std::floor(180.0 / m_bandDegrees)) + 1;
    }

    // The nearest seed within the radius (earliest on equal distances), or -1.
    qsizetype nearest(const LocationCoordinate& p, const QList<LocationCoordinate>& seeds) const
    {
        const std::int64_t band = bandOf(p.latitude);
        // How far across a seed within the radius can lie from p, in degrees.
        const double across = reachAcross(std::fabs(p.latitude) + m_bandDegrees);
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
            const auto bandIt = m_bands.constFind(b);
            if (bandIt == m_bands.cend())
                continue;
            const Band& cells = *bandIt;
            const std::int64_t reach =
                across >= 180 ? cells.across : std::int64_t(std::floor(across / cells.width)) + 1;
            if (2 * reach + 1 >= cells.across || std::int64_t(cells.all.size()) <= 2 * reach + 1) {
                for (qsizetype index : cells.all)
                    consider(index);
                continue;
            }
            const std::int64_t cell = cellOf(p.longitude, cells);
            for (std::int64_t c = cell - reach; c <= cell + reach; ++c) {
                const std::int64_t wrapped = ((c % cells.across) + cells.across) % cells.across;
                const auto it = m_cells.constFind(b * kCellsPerBand + wrapped);
                if (it != m_cells.cend())
                    for (qsizetype index : *it)
                        consider(index);
            }
        }
        return best;
    }

    void add(const LocationCoordinate& p, qsizetype index)
    {
        const std::int64_t band = bandOf(p.latitude);
        auto it = m_bands.find(band);
        if (it == m_bands.end()) {
            Band cells;
            // Wide enough for every point of the bands that look into this one.
            const double lowest = -90 + double(band - 1) * m_bandDegrees;
            const double highest = -90 + double(band + 2) * m_bandDegrees;
            const double across =
                reachAcross(std::max(std::fabs(lowest), std::fabs(highest)) + m_bandDegrees);
            cells.across = across >= 180
                               ? 1
                               : std::clamp<std::int64_t>(std::int64_t(std::floor(360.0 / across)),
                                                          1, kCellsPerBand);
            cells.width = 360.0 / double(cells.across);
            it = m_bands.insert(band, std::move(cells));
        }
        it->all.push_back(index);
        m_cells[band * kCellsPerBand + cellOf(p.longitude, *it)].push_back(index);
    }

private:
    static constexpr std::int64_t kCellsPerBand = std::int64_t(1) << 31;
    struct Band {
        std::int64_t across = 1; // cells
        double width = 360;      // degrees
        std::vector<qsizetype> all;
    };

    // The most the longitudes of two points within the radius differ when neither lies
    // further than `latitude` from the equator: sin(Δλ/2) ≤ sin(r/2R) / cos φ. 180 and over:
    // any longitude.
    double reachAcross(double latitude) const
    {
        if (latitude >= 90)
            return 360;
        const double least = std::cos(latitude * std::numbers::pi / 180.0);
        if (least <= 1e-12)
            return 360;
        const double s = m_halfAngleSine / least;
        if (s >= 1)
            return 360;
        return 2 * std::asin(s) * 180.0 / std::numbers::pi * (1 + 1e-9) + 1e-12;
    }
    std::int64_t bandOf(double latitude) const
    {
        return std::clamp<std::int64_t>(std::int64_t(std::floor((latitude + 90) / m_bandDegrees)),
                                        0, m_bandCount - 1);
    }
    static std::int64_t cellOf(double longitude, const Band& cells)
    {
        const std::int64_t c = std::int64_t(std::floor((longitude + 180) / cells.width));
        return ((c % cells.across) + cells.across) % cells.across;
    }

    double m_radius;
    double m_bandDegrees = 1;
    double m_halfAngleSine = 0;
    std::int64_t m_bandCount = 1;
    QHash<std::int64_t, Band> m_bands;
    QHash<std::int64_t, std::vector<qsizetype>> m_cells;
};

// A fresh random (version 4) UUID in upper-case text, from the process's seeded generator:
// thousands of places a run need no system call each.
QString placeID()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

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
    // Most photos are JPEGs whose GPS block a walk over a few headers finds; the metadata
    // library reads the rest, and whatever that walk is not sure about.
    if (const std::optional<QVariantMap> gps = readJpegGpsBlock(path))
        return parseGPSCoordinate(
            QVariantMap{{QLatin1String(ImagePropertyKey::gpsDictionary), *gps}});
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
    QList<LocationCoordinate> seeds;
    // Which cluster each photo joins; the photos are copied in once the clusters are known.
    std::vector<qsizetype> clusterOf(size_t(located.size()));
    std::vector<qsizetype> sizes;
    // A radius that is not a number takes nothing in; each photo is then a place of its own.
    const bool joins = radius >= 0;
    SeedGrid grid(joins ? radius : 0);
    for (qsizetype i = 0; i < located.size(); ++i) {
        const LocationCoordinate& p = located[i].coordinate;
        qsizetype chosen = joins ? grid.nearest(p, seeds) : -1;
        if (chosen < 0) {
            chosen = seeds.size();
            grid.add(p, chosen);
            seeds.append(p);
            sizes.push_back(0);
        }
        clusterOf[size_t(i)] = chosen;
        ++sizes[size_t(chosen)];
    }
    QList<LocationCluster> clusters(seeds.size());
    for (qsizetype c = 0; c < seeds.size(); ++c) {
        clusters[c].id = placeID();
        clusters[c].coordinate = seeds[c];
        clusters[c].photos.reserve(sizes[size_t(c)]);
    }
    for (qsizetype i = 0; i < located.size(); ++i)
        clusters[clusterOf[size_t(i)]].photos.append(located[i].photo);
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
