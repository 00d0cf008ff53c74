#pragma once

#include "model/location_cluster.h"
#include "model/photo_item.h"
#include "platform/geocoder.h"
#include "platform/photos/photo_asset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace orvanta {

// The clock that geocoding lookups are spaced by. Tests pass one that only pretends to wait.
class LookupClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~LookupClock() = default;
    virtual TimePoint now() = 0;
    // Returns at `deadline`, or as soon as `stop` is requested: false then.
    virtual bool waitUntil(TimePoint deadline, std::stop_token stop) = 0;

    // The monotonic clock of the machine.
    static std::shared_ptr<LookupClock> steady();
};

// Place names already looked up, by coordinate rounded to 1e-4° (about 11 m), so that a rescan
// of the same places asks the geocoder nothing. Bounded; safe to share between threads.
class PlaceNameCache {
public:
    static constexpr qsizetype kCapacity = 20'000;

    // Absent: never asked; a held absent name: asked, and nothing was found there.
    std::optional<std::optional<QString>> find(double latitude, double longitude) const;
    void insert(double latitude, double longitude, const std::optional<QString>& name);
    void clear();

    // The one cache of the process, shared by every service over the offline gazetteer.
    static std::shared_ptr<PlaceNameCache> shared();

private:
    static quint64 keyOf(double latitude, double longitude);
    mutable std::mutex m_mutex;
    QHash<quint64, std::optional<QString>> m_names;
};

// A photo with the position it was taken at.
struct LocatedPhoto {
    PhotoItem photo;
    LocationCoordinate coordinate;
};

// Turns the photo list into places: finds where each photo was taken (the GPS block of its file,
// or the location the photo library keeps for it), groups the located photos around seeds
// within a radius, and names places by reverse geocoding, one lookup at a time and spaced as the
// geocoder asks. Lookups are safe to call from several threads (they queue); collection and
// clustering keep no state and may run side by side.
class LocationGroupingService {
public:
    // (phase, processed, total); called on the thread that runs the collection.
    using Progress = std::function<void(const QString& phase, int processed, int total)>;
    // The library's assets for identifiers (those it still has, any order).
    using AssetFetcher = std::function<QList<PhotoAsset>(const QStringList& localIdentifiers)>;

    static constexpr int kChunkSize = 500;

    // No geocoder: the offline gazetteer, behind the process's shared name cache. No clock: the
    // machine's. No cache with a geocoder of the caller's: every lookup asks it.
    explicit LocationGroupingService(std::shared_ptr<ReverseGeocoder> geocoder = {},
                                     std::shared_ptr<LookupClock> clock = {},
                                     std::shared_ptr<PlaceNameCache> names = {});

    // Where library photos are looked up; a PhotoLibraryService of the desktop's library unless
    // set.
    void setAssetFetcher(AssetFetcher fetcher);

    // The positions of the photos that have one: those found in their files in list order, then
    // those found in the library in list order. Files are read in parallel, a chunk of 500 at a
    // time, and each chunk is then walked in list order, so progress, counts and the console
    // line are those of one pass in order. Prints the "[LocationScan] " summary line. Stops
    // between chunks when `stop` is requested (then with a partial result and no line).
    // Blocks: call it off the GUI thread.
    QList<LocatedPhoto> collectPhotoLocations(const QList<PhotoItem>& photos,
                                              const Progress& progress = {},
                                              std::stop_token stop = {}) const;

    // collectPhotoLocations, then clusterLocatedPhotos.
    QList<LocationCluster> clusterPhotos(const QList<PhotoItem>& photos, double radius,
                                         const Progress& progress = {},
                                         std::stop_token stop = {}) const;

    // Each located photo, in order, joins the nearest cluster whose seed lies within `radius`
    // metres (inclusive; the earliest cluster on equal distances), else opens a new one with its
    // position as the seed. Largest clusters first, equal sizes in creation order; no names.
    // Seeds are found through a grid of cells about `radius` wide, so the work grows with the
    // number of photos, not with photos times clusters.
    static QList<LocationCluster> clusterLocatedPhotos(const QList<LocatedPhoto>& located,
                                                       double radius);

    // The position in a file's GPS block; absent when there is none or it is not on the globe.
    static std::optional<LocationCoordinate> readFileCoordinate(const QString& path);
    // The position in image properties (ImageIo::properties): the "{GPS}" block's latitude and
    // longitude (numbers, unsigned) with their references (texts; "S" and "W" negate). Absent
    // when a key is missing or of another kind, the position is off the globe or not a number,
    // or it is exactly 0, 0.
    static std::optional<LocationCoordinate> parseGPSCoordinate(const QVariantMap& properties);

    // The place at a coordinate: the first placemark's name, locality and administrative area
    // (each once), or its country when it has none of these, joined with ", ". A coordinate
    // named before (rounded to 1e-4°) is answered from the name cache without a lookup.
    // Otherwise waits until the geocoder's spacing has passed since the previous lookup; when
    // `stop` is requested meanwhile it gives up without a lookup. Absent when the lookup fails
    // or finds nothing. Blocks: call it off the GUI thread.
    std::optional<QString> reverseGeocode(double latitude, double longitude,
                                          std::stop_token stop = {});

    // When the last lookup was made; absent before the first (the distant past).
    std::optional<LookupClock::TimePoint> lastGeocodeTime() const;

    static std::optional<QString> placeText(const Placemark& placemark);

private:
    std::shared_ptr<ReverseGeocoder> m_geocoder;
    std::shared_ptr<LookupClock> m_clock;
    std::shared_ptr<PlaceNameCache> m_names;
    AssetFetcher m_fetchAssets;
    mutable std::mutex m_mutex; // held across a lookup and its wait: one at a time
    std::optional<LookupClock::TimePoint> m_lastGeocodeTime;
};

} // namespace orvanta
