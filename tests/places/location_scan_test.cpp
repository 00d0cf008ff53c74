/*
 * Runs LocationScan on an in-memory AppState with fake geocoders and checks which clusters reach
 * the state. scanLocations returns while the scan is still loading; a pool thread does the work
 * and the result comes back through the event loop, so a test calls settle before it reads the
 * clusters. Whatever a test does between those two calls happens during the scan: cancelling it,
 * changing the photo list or destroying it. The finished signal tells whether clusters were
 * stored.
 */
#include "places/location_scan.h"

#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/fake_geocoder.h"
#include "support/fake_lookup_clock.h"
#include "support/place_fixtures.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

Placemark named(const QString& name)
{
    Placemark p;
    p.name = name;
    return p;
}

struct ScanFixture : ::testing::Test {
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    test::PlaceTable places;
    std::shared_ptr<test::FakeGeocoder> geocoder =
        std::make_shared<test::FakeGeocoder>(QList{named("Somewhere")});

    // Waits until the scan has ended and its worker has gone.
    void settle(LocationScan& scan)
    {
        // A timeout here returns from settle only; the calling test goes on with its own checks.
        ASSERT_TRUE(test::processEventsUntil([&] { return !scan.isLoading(); }));
        // After a cancel isLoading is already false and the wait above ends at once, so this is
        // what holds until the worker is done. The events it posted are then delivered by the last
        // call.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};

TEST_F(ScanFixture, StoresNamedPlacesLargestFirstWithProgressInOrder)
{
    // The smaller place goes in first, so list order alone would give the wrong cluster order.
    QList<PhotoItem> photos = places.addPlace("small", 2, 48.85, 2.35);
    photos += places.addPlace("big", 3, 35.68, 139.69);
    photos.append(test::photo("no-position"));
    // Index 5 is the slot just appended, after 2 + 3 placed photos. This photo counts towards the
    // total of 6 but ends up in no cluster.
    photos[5] = test::libraryPhoto("no-position");
    state.addPhotos(photos);

    LocationScan scan(state, places.service(geocoder));
    QStringList phases;
    // Connected before the scan starts, or the first phase would be missed.
    QObject::connect(&scan, &LocationScan::loadingPhaseChanged,
                     [&] { phases.append(scan.loadingPhase()); });
    bool stored = false;
    QObject::connect(&scan, &LocationScan::finished, [&](bool s) { stored = s; });
    scan.scanLocations();
    EXPECT_TRUE(scan.isLoading());
    EXPECT_EQ(scan.loadingTotal(), 6);
    settle(scan);

    EXPECT_TRUE(stored);
    EXPECT_EQ(phases, (QStringList{"Fetching library locations…", "Resolving place names…"}));
    const auto& clusters = state.locationClusters();
    ASSERT_EQ(clusters.size(), 2);
    EXPECT_EQ(test::idsOf(clusters[0].photos), (QStringList{"big0", "big1", "big2"}));
    EXPECT_EQ(clusters[0].placeName, "Somewhere");
    EXPECT_EQ(geocoder->requests().size(), 2);
    // 35.68 is the latitude of the larger place, so lookups also run largest first.
    EXPECT_EQ(geocoder->requests()[0].first, 35.68);
}

TEST_F(ScanFixture, NamesTheFiftyLargestPlacesOnly)
{
    QList<PhotoItem> photos;
    // Place i has 61 - i photos, so the order is known.
    for (int i = 0; i < 60; ++i)
        photos += places.addPlace(QStringLiteral("p%1-").arg(i), 61 - i, -40 + i, 100 + i);
    state.addPhotos(photos);
    LocationScan scan(state, places.service(geocoder));
    scan.scanLocations();
    settle(scan);
    const auto& clusters = state.locationClusters();
    ASSERT_EQ(clusters.size(), 60);
    EXPECT_EQ(geocoder->requests().size(), 50);
    // Places 0 to 49, with 61 down to 12 photos, get a name. The last ten are stored all the same,
    // without one.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(clusters[i].placeName.has_value(), i < 50) << i;
}

TEST_F(ScanFixture, ASpacedGeocoderWaitsBetweenLookups)
{
    auto clock = std::make_shared<test::FakeLookupClock>();
    auto spaced = std::make_shared<test::ScriptedGeocoder>(clock, 1300ms, [](double, double) {
        return test::ScriptedGeocoder::Answer(QList{named("There")});
    });
    state.addPhotos(places.addPlace("a", 1, 10, 10) + places.addPlace("b", 1, 20, 20));
    // The service and the geocoder share one fake clock, which is why the gap can be compared
    // exactly.
    LocationScan scan(state, places.service(spaced, clock));
    scan.scanLocations();
    settle(scan);
    const auto times = spaced->times();
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[1] - times[0], std::chrono::steady_clock::duration(1300ms));
}

TEST_F(ScanFixture, ACancelledScanStoresNothing)
{
    state.addPhotos(places.addPlace("a", 3, 10, 10));
    // The lookup is where it stops: the geocoder cancels the scan from the GUI thread's view by
    // the time the worker gets there.
    LocationScan scan(state, places.service(geocoder));
    // Starts as true, so the false below proves that finished was emitted, and during cancel
    // itself, as no events have run yet.
    bool stored = true;
    QObject::connect(&scan, &LocationScan::finished, [&](bool s) { stored = s; });
    scan.scanLocations();
    scan.cancel();
    EXPECT_FALSE(scan.isLoading());
    EXPECT_FALSE(stored);
    settle(scan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.locationClusters().isEmpty());

    // A new scan afterwards runs as usual.
    scan.scanLocations();
    settle(scan);
    EXPECT_EQ(state.locationClusters().size(), 1);
}

TEST_F(ScanFixture, AListClearedOrAddedToMeanwhileGetsNothing)
{
    const QList<PhotoItem> first = places.addPlace("a", 3, 10, 10);
    const QList<PhotoItem> second = places.addPlace("b", 2, 20, 20);
    struct Case {
        const char* what;
        std::function<void(AppState&)> meanwhile;
    };
    const Case cases[] = {
        {"cleared", [](AppState& s) { s.clearPhotoList(); }},
        {"cleared and refilled",
         [&](AppState& s) {
             // The refilled list has the same photos as before, so comparing ids or counts would
             // not reveal the change.
             s.clearPhotoList();
             s.addPhotos(first);
         }},
        {"added to", [&](AppState& s) { s.addPhotos(second); }},
    };
    for (const Case& c : cases) {
        state.clearPhotoList();
        state.addPhotos(first);
        LocationScan scan(state, places.service(geocoder));
        bool stored = true;
        QObject::connect(&scan, &LocationScan::finished, [&](bool s) { stored = s; });
        scan.scanLocations();
        c.meanwhile(state);
        settle(scan);
        EXPECT_FALSE(stored) << c.what;
        EXPECT_TRUE(state.locationClusters().isEmpty()) << c.what;
    }
}

TEST_F(ScanFixture, PhotosRemovedMeanwhileDoNotComeBack)
{
    state.addPhotos(places.addPlace("a", 3, 10, 10) + places.addPlace("b", 1, 20, 20));
    LocationScan scan(state, places.service(geocoder));
    scan.scanLocations();
    // Unlike an addition, a removal does not void the scan. Place a keeps two of its photos, and
    // b, whose only photo is gone, gets no cluster.
    state.removePhotos({"a0", "b0"});
    settle(scan);
    const auto& clusters = state.locationClusters();
    ASSERT_EQ(clusters.size(), 1);
    EXPECT_EQ(test::idsOf(clusters[0].photos), (QStringList{"a1", "a2"}));
}

TEST_F(ScanFixture, AScanOutlivesNothingItPostsTo)
{
    state.addPhotos(places.addPlace("a", 3, 10, 10));
    {
        LocationScan scan(state, places.service(geocoder));
        scan.scanLocations();
    }
    // settle needs a living scan, so the two waits are done by hand. A result posted after the
    // scan's destruction must not reach the state.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.locationClusters().isEmpty());
}

} // namespace
} // namespace orvanta
