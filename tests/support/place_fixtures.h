#pragma once

// Geotagged library photos for tests of places: a table of positions that stands in for the
// photo library, and a service that reads it.

#include "model/photo_item.h"
#include "sources/location_grouping_service.h"
#include "support/photo_builder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

namespace orvanta::test {

class PlaceTable {
public:
    // A library photo `id` at this position.
    PhotoItem add(const QString& id, double latitude, double longitude)
    {
        std::lock_guard lock(m_mutex);
        m_positions.insert(id, {latitude, longitude});
        return libraryPhoto(id);
    }
    // `count` photos at one place, ids "<prefix>0", "<prefix>1", …
    QList<PhotoItem> addPlace(const QString& prefix, int count, double latitude, double longitude)
    {
        QList<PhotoItem> photos;
        for (int i = 0; i < count; ++i)
            photos.append(add(prefix + QString::number(i), latitude, longitude));
        return photos;
    }

    LocationGroupingService::AssetFetcher fetcher()
    {
        return [this](const QStringList& ids) {
            std::lock_guard lock(m_mutex);
            QList<PhotoAsset> assets;
            for (const QString& id : ids) {
                PhotoAsset asset;
                asset.localIdentifier = id;
                if (const auto it = m_positions.constFind(id); it != m_positions.cend())
                    asset.location = PhotoLocation{it->latitude, it->longitude, std::nullopt};
                assets.append(asset);
            }
            return assets;
        };
    }

    // A service over this table and `geocoder` (the offline gazetteer when null), with no name
    // cache, so every scan asks the geocoder.
    std::shared_ptr<LocationGroupingService> service(std::shared_ptr<ReverseGeocoder> geocoder = {},
                                                     std::shared_ptr<LookupClock> clock = {})
    {
        auto s = std::make_shared<LocationGroupingService>(
            geocoder ? geocoder : GazetteerGeocoder::shared(), clock,
            std::make_shared<PlaceNameCache>());
        s->setAssetFetcher(fetcher());
        return s;
    }

private:
    std::mutex m_mutex;
    QHash<QString, LocationCoordinate> m_positions;
};

// Runs the event loop until `done` holds or 10 s pass; returns `done()`.
inline bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 10'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return done();
}

} // namespace orvanta::test
