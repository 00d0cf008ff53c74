// Renders the location cleanup and memories screens into PNG files under <build>/ui-gallery/
// at the main window's size: start card, scanning, places with a panel open, memories of three
// years, and both empty states.
#include "places_view_fixture.h"
#include "support/gallery.h"
#include "support/photo_builder.h"
#include "support/widget_events.h"
#include "ui/kit/map_view.h"
#include "ui/places/location_cleanup_view.h"
#include "ui/places/memories_view.h"

#include <gtest/gtest.h>

#include <QSemaphore>

namespace orvanta {
namespace {

// One stop of the sample trip. The prefix starts the ids of its photos, as in paris3, and photos
// is how many are taken there.
struct City {
    const char* prefix;
    double latitude;
    double longitude;
    int photos;
};

// The cities hold 171 photos in all, listed from the largest count to the smallest so that pins of
// several sizes appear. Versailles lies close to Paris, which puts two places side by side on the
// map.
constexpr City kTrip[] = {
    {"paris", 48.8566, 2.3522, 57},     {"rome", 41.9028, 12.4964, 34},
    {"barcelona", 41.3874, 2.1686, 22}, {"london", 51.5072, -0.1276, 18},
    {"lisbon", 38.7223, -9.1393, 12},   {"amsterdam", 52.3676, 4.9041, 9},
    {"versailles", 48.8049, 2.1204, 7}, {"prague", 50.0755, 14.4378, 6},
    {"vienna", 48.2082, 16.3738, 4},    {"edinburgh", 55.9533, -3.1883, 2},
};

constexpr QSize kSmallScreen(860, 620);

class PlacesGallery : public ::testing::Test {
protected:
    void TearDown() override { test::drainThumbnailLoads(); }

    // Lets thumbnails arrive before the picture is taken.
    static void settleThumbnails()
    {
        // One drain may not be enough, as a repaint can ask for more thumbnails. Five rounds with
        // a pause of 20 ms take at least 100 ms.
        for (int i = 0; i < 5; ++i) {
            test::drainThumbnailLoads();
            QThread::msleep(20);
        }
    }

    // Waits until the map has drawn its outlines at the level its zoom asks for.
    static void settleMap(MapView& map)
    {
        // A failed ASSERT leaves only this helper, so the calling test would go on and still save
        // its picture.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                map.grab();
                return map.drawnResolution() == MapView::resolutionForZoom(map.zoom());
            },
            180'000));
    }

    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    test::PlaceTable places;

    void addTrip()
    {
        PhotoList photos;
        for (const City& city : kTrip)
            photos += places.addPlace(city.prefix, city.photos, city.latitude, city.longitude);
        // Photos without a position too.
        const qsizetype located = photos.size();
        // Fills the list up to 2400 photos, here with 2400 − 171 = 2229. The located count is
        // taken before the loop because the list grows inside it.
        for (qsizetype i = 0; i < 2400 - located; ++i)
            photos.append(test::libraryPhoto(QStringLiteral("plain%1").arg(i)));
        state.addPhotos(photos);
        // Gives a few Paris photos a mark or a lock, so that the tiles in the pictures are not all
        // alike.
        state.toggleMark("paris3");
        state.toggleMark("paris4");
        state.toggleLock("paris6");
    }
};

TEST_F(PlacesGallery, LocationScreens)
{
    addTrip();
    auto service = places.service();
    // Starts without permits, so the first fetch blocks and holds the scan in its fetching phase
    // until the progress picture is saved. The flag is atomic because the fetcher reads it away
    // from the test's thread. Both are declared before the scan and the view and so outlive them.
    QSemaphore gate;
    std::atomic<bool> gated = true;
    auto fetch = places.fetcher();
    service->setAssetFetcher([&](const QStringList& ids) {
        if (gated)
            gate.acquire();
        return fetch(ids);
    });
    LocationScan scan(state, service);
    LocationCleanupView view(state, scan, std::make_shared<test::PictureSource>());
    view.resize(1280, 900);
    view.show();
    test::saveToGallery(view, "location-cleanup-start");
    view.resize(kSmallScreen);
    test::saveToGallery(view, "location-cleanup-start-small");
    view.resize(1280, 900);

    scan.scanLocations();
    ASSERT_TRUE(test::waitUntil([&] { return scan.loadingPhase().startsWith("Fetching"); }));
    test::saveToGallery(view, "location-cleanup-progress");
    // Clearing the flag first lets later fetches pass without a permit; the release then wakes one
    // already waiting. With the release alone, each fetch would use up one of the hundred permits.
    gated = false;
    gate.release(100);
    test::settle(scan);
    ASSERT_EQ(view.page(), LocationCleanupContent::Page::results);
    settleMap(*view.mapView());
    test::saveToGallery(view, "location-cleanup-map");

    // Selecting a place opens the panel and zooms in, so both the new thumbnails and the finer
    // outlines must be there before the picture is taken.
    view.selectCluster(state.locationClusters().first());
    settleThumbnails();
    settleMap(*view.mapView());
    test::saveToGallery(view, "location-cleanup-panel");

    // The screen's share of a small window (1100×700 less the sidebar and toolbar).
    view.resize(kSmallScreen);
    settleThumbnails();
    settleMap(*view.mapView());
    test::saveToGallery(view, "location-cleanup-panel-small");

    // Clearing the list is enough to bring up the empty state, although the clusters were found
    // earlier.
    state.clearPhotoList();
    test::saveToGallery(view, "location-cleanup-empty");
}

TEST_F(PlacesGallery, MemoriesScreens)
{
    // The same day and month as the photos below, so each of their years appears as a memory
    // whenever the gallery is rendered.
    const QDateTime now(QDate(2026, 6, 14), QTime(10, 0), QTimeZone::utc());
    PhotoList photos;
    const auto add = [&](const QString& prefix, int year, int count) {
        for (int i = 0; i < count; ++i) {
            test::PhotoSpec spec;
            spec.id = prefix + QString::number(i);
            spec.path = QStringLiteral("/home/me/Pictures/%1/IMG_%2.JPG").arg(year).arg(i);
            // The minute wraps at 60, since a larger value would make the QTime invalid: photo 61
            // would be taken at 09:01.
            spec.created = QDateTime(QDate(year, 6, 14), QTime(9, i % 60), QTimeZone::utc());
            photos.append(test::photo(spec));
        }
    };
    add("y25-", 2025, 25);
    add("y24-", 2024, 6);
    add("y21-", 2021, 3);
    state.addPhotos(photos);
    state.toggleMark("y25-1");
    MemoriesView::Environment environment;
    environment.now = [now] { return now; };
    environment.zone = QTimeZone::utc();
    environment.thumbnails = std::make_shared<test::PictureSource>();
    {
        // The block destroys this view before the list is cleared, so the empty picture comes from
        // a view that never held any photos.
        MemoriesView view(state, environment);
        view.resize(1280, 900);
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return !view.isLoading(); }));
        settleThumbnails();
        test::saveToGallery(view, "memories");
        view.resize(kSmallScreen);
        settleThumbnails();
        test::saveToGallery(view, "memories-small");
    }
    state.clearPhotoList();
    MemoriesView empty(state, environment);
    empty.resize(1280, 900);
    empty.show();
    ASSERT_TRUE(test::waitUntil([&] { return !empty.isLoading(); }));
    test::saveToGallery(empty, "memories-empty");
}

} // namespace
} // namespace orvanta
