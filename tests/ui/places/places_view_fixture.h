#pragma once

// What the location and memories screen tests share: a state over a fake mount table, geotagged
// library photos, a scan over them, and thumbnails that look like photographs.

#include "places/location_scan.h"
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/fake_geocoder.h"
#include "support/fixtures.h"
#include "support/place_fixtures.h"
#include "support/real_photos.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/browse/thumbnail_source.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace orvanta::test {

// Thumbnails cut from real photographs (or patterns without them), the same for the same id.
class PictureSource final : public ThumbnailSource {
public:
    std::optional<QImage> quickImage(const ThumbnailSubject& subject, int pixels,
                                     std::stop_token) override
    {
        return picture(subject.id, pixels);
    }
    std::optional<QImage> highQualityImage(const QString& id, int pixels, std::stop_token) override
    {
        return picture(id, pixels);
    }

private:
    QImage picture(const QString& id, int pixels)
    {
        const int seed = int(qHash(id) % 997);
        const QStringList real = realPhotographs();
        if (real.isEmpty())
            return patternImage(pixels, pixels * 3 / 4, seed);
        const QString path = real[seed % real.size()];
        QMutexLocker lock(&m_mutex);
        auto it = m_loaded.find(path);
        if (it == m_loaded.end())
            it = m_loaded.insert(path, loadRealPicture(path, 240));
        return it->scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QMutex m_mutex;
    QHash<QString, QImage> m_loaded;
};

inline Placemark placeNamed(const QString& name, const QString& area = {})
{
    Placemark p;
    p.name = name;
    p.locality = name;
    if (!area.isEmpty())
        p.administrativeArea = area;
    return p;
}

// Waits until the scan has ended and its worker has gone.
inline void settle(LocationScan& scan)
{
    ASSERT_TRUE(processEventsUntil([&] { return !scan.isLoading(); }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// Lets thumbnail loads still running end before the test's objects go.
inline void drainThumbnailLoads()
{
    ThumbnailRequester::pool().waitForDone();
    QCoreApplication::processEvents();
}

} // namespace orvanta::test
