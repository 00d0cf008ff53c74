/*
 * Follows photos from their stored position to a named place, one stage at a time. Positions are
 * read from GPS properties, files or library assets, then grouped around seed points within a
 * radius, and a group's position can be turned into a name by a geocoder. Lookups run against a
 * fake clock and scripted answers, so spacing, stopping and caching are tested without waiting or
 * a network. Grouping is compared with a slow reference that measures each photo against each
 * seed. List order matters throughout, because it decides which photo becomes a seed and who wins
 * a tie.
 */
#include "sources/location_grouping_service.h"
#include "support/console_capture.h"
#include "support/fake_lookup_clock.h"
#include "support/fixtures.h"
#include "support/photo_builder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <limits>
#include <random>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::FakeLookupClock;
using test::ScriptedGeocoder;

// Passing {} leaves a part absent, which is not the same as an empty text.
Placemark mark(std::optional<QString> name, std::optional<QString> locality,
               std::optional<QString> area, std::optional<QString> country)
{
    Placemark p;
    p.name = name;
    p.locality = locality;
    p.administrativeArea = area;
    p.country = country;
    return p;
}

TEST(LocationGroupingServiceTest, PlaceTexts)
{
    using S = LocationGroupingService;
    // Name, locality and area are joined in that order. A part that repeats is left out, and the
    // country is used only when the other three are absent, as the cases below show.
    EXPECT_EQ(S::placeText(mark("Bondi Beach", "Sydney", "NSW", "Australia")),
              "Bondi Beach, Sydney, NSW");
    EXPECT_EQ(S::placeText(mark("Sydney", "Sydney", "NSW", "Australia")), "Sydney, NSW");
    EXPECT_EQ(S::placeText(mark({}, {}, {}, "Australia")), "Australia");
    EXPECT_EQ(S::placeText(mark({}, {}, "Bavaria", "Germany")), "Bavaria");
    EXPECT_EQ(S::placeText(mark({}, {}, {}, {})), std::nullopt);
}

TEST(LocationGroupingServiceTest, SpacesLookupsAsTheGeocoderAsksWithoutSleeping)
{
    auto clock = std::make_shared<FakeLookupClock>();
    // The 1300 ms is the spacing this geocoder asks for, and the service has to honour it without
    // having it set elsewhere.
    auto geocoder = std::make_shared<ScriptedGeocoder>(clock, 1300ms, [](double, double) {
        return ScriptedGeocoder::Answer(QList{mark("Paris", "Paris", "Île-de-France", "France")});
    });
    LocationGroupingService service(geocoder, clock);
    EXPECT_EQ(service.lastGeocodeTime(), std::nullopt);

    // Measures real time beside the fake clock: an actual sleep of the 1000 ms due below would
    // break the limit.
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(service.reverseGeocode(48.85, 2.35), "Paris, Île-de-France");
    clock->advance(300ms);
    EXPECT_EQ(service.reverseGeocode(48.85, 2.35), "Paris, Île-de-France");
    clock->advance(2000ms);
    EXPECT_EQ(service.reverseGeocode(48.85, 2.35), "Paris, Île-de-France");
    EXPECT_LT(timer.elapsed(), 1000);

    // The first lookup does not wait, the second waits out the rest of the spacing, the third
    // came late enough.
    ASSERT_EQ(clock->waits().size(), 1);
    EXPECT_EQ(clock->waits()[0], std::chrono::steady_clock::duration(1000ms));
    const auto times = geocoder->times();
    // The place is the same each time, yet three lookups happen, because this service was given no
    // name cache.
    ASSERT_EQ(times.size(), 3);
    // 300 ms advanced by the test plus 1000 ms waited, so a wait on the fake clock moves its time
    // forward too.
    EXPECT_EQ(times[1] - times[0], std::chrono::steady_clock::duration(1300ms));
    EXPECT_EQ(service.lastGeocodeTime(), times[2]);
}

TEST(LocationGroupingServiceTest, AStopEndsTheWaitWithoutALookup)
{
    auto clock = std::make_shared<FakeLookupClock>();
    auto geocoder = std::make_shared<ScriptedGeocoder>(
        clock, 1300ms, [](double, double) { return ScriptedGeocoder::Answer(QList<Placemark>{}); });
    LocationGroupingService service(geocoder, clock);
    std::stop_source stop;
    // This lookup does reach the geocoder and sets the time from which the next one must be
    // spaced. Without it the second call would have nothing to wait for.
    EXPECT_EQ(service.reverseGeocode(1, 2, stop.get_token()), std::nullopt); // nothing there
    // Runs inside the wait, so the stop arrives after the service has begun waiting and not before
    // the call.
    clock->onWait([&] { stop.request_stop(); });
    EXPECT_EQ(service.reverseGeocode(1, 2, stop.get_token()), std::nullopt);
    // Both calls return nothing, so only the number of requests tells an answered lookup from an
    // abandoned one.
    EXPECT_EQ(geocoder->requests().size(), 1);
}

TEST(LocationGroupingServiceTest, TheRealClockWaitEndsOnStop)
{
    std::stop_source stop;
    // Stopped before the wait begins; a wait that only listened for new requests would run the
    // full 60 seconds.
    stop.request_stop();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(
        LookupClock::steady()->waitUntil(LookupClock::steady()->now() + 60s, stop.get_token()));
    EXPECT_LT(timer.elapsed(), 5000);
    // A default token can never be stopped, so the wait runs to its deadline and reports true.
    EXPECT_TRUE(LookupClock::steady()->waitUntil(LookupClock::steady()->now() + 1ms, {}));
}

TEST(LocationGroupingServiceTest, TheGazetteerNeedsNoSpacing)
{
    EXPECT_EQ(GazetteerGeocoder().minimumLookupSpacing(), 0ms);
    EXPECT_EQ(kOnlineGeocoderSpacing, 1300ms);
}

// ---- Positions ----

QVariantMap withGps(const QVariantMap& gps)
{
    return {{QStringLiteral("{GPS}"), gps}};
}

QVariantMap gps(QVariant latitude, QVariant latitudeRef, QVariant longitude, QVariant longitudeRef)
{
    // An invalid QVariant leaves its key out altogether, so the "missing" cases below lack the
    // entry instead of holding a null one.
    QVariantMap m;
    for (const auto& [key, value] :
         {std::pair{"Latitude", latitude}, std::pair{"LatitudeRef", latitudeRef},
          std::pair{"Longitude", longitude}, std::pair{"LongitudeRef", longitudeRef}})
        if (value.isValid())
            m.insert(QLatin1String(key), value);
    return m;
}

TEST(LocationGroupingServiceTest, ParsesGPSBlocks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QVariantMap properties;
        std::optional<std::pair<double, double>> expected;
    };
    // Only a capital S or W turns the sign; other references leave it as it is. Numbers may be
    // whole or fractional but not text. Exactly 90 and 180 still count, and 0, 0 is refused
    // although a single zero is accepted.
    const Case cases[] = {
        {"north east", withGps(gps(48.5, "N", 2.25, "E")), std::pair{48.5, 2.25}},
        {"south west", withGps(gps(33.9, "S", 151.2, "W")), std::pair{-33.9, -151.2}},
        {"lower-case refs keep the sign", withGps(gps(33.9, "s", 151.2, "w")),
         std::pair{33.9, 151.2}},
        {"whole numbers", withGps(gps(qint64(10), "N", qint64(20), "E")), std::pair{10.0, 20.0}},
        {"0, 0 is no place", withGps(gps(0.0, "N", 0.0, "E")), std::nullopt},
        {"0 in one axis is a place", withGps(gps(0.0, "N", 5.0, "E")), std::pair{0.0, 5.0}},
        {"latitude 91", withGps(gps(91.0, "N", 5.0, "E")), std::nullopt},
        {"longitude 181", withGps(gps(1.0, "N", 181.0, "E")), std::nullopt},
        {"limits are on the globe", withGps(gps(90.0, "S", 180.0, "W")), std::pair{-90.0, -180.0}},
        {"NaN latitude", withGps(gps(nan, "N", 5.0, "E")), std::nullopt},
        {"infinite longitude", withGps(gps(1.0, "N", inf, "E")), std::nullopt},
        {"missing reference", withGps(gps(1.0, {}, 5.0, "E")), std::nullopt},
        {"missing longitude", withGps(gps(1.0, "N", {}, "E")), std::nullopt},
        {"latitude as text", withGps(gps("48.5", "N", 2.0, "E")), std::nullopt},
        {"reference as number", withGps(gps(48.5, qint64(1), 2.0, "E")), std::nullopt},
        {"no GPS block", QVariantMap{}, std::nullopt},
        {"GPS block not a dictionary", QVariantMap{{"{GPS}", "x"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = LocationGroupingService::parseGPSCoordinate(c.properties);
        // Stops at a mismatch, because the block below reads the expected pair and would do so on
        // an empty optional.
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.what;
        if (found) {
            // Exact equality holds because parsing at most flips the sign.
            EXPECT_EQ(found->latitude, c.expected->first) << c.what;
            EXPECT_EQ(found->longitude, c.expected->second) << c.what;
        }
    }
}

TEST(LocationGroupingServiceTest, ReadsThePositionOfAJpeg)
{
    QTemporaryDir dir;
    const QString located = dir.filePath("located.jpg");
    const QString plain = dir.filePath("plain.jpg");
    test::ExifFields exif;
    // The latitude is stored without a sign, and south comes from the reference, so reading it
    // back must give a negative number.
    exif.gps = test::GpsFix{33.8568, "S", 151.2153, "E"};
    ASSERT_TRUE(test::writeJpeg(located, test::patternImage(32, 24), exif));
    ASSERT_TRUE(test::writeJpeg(plain, test::patternImage(32, 24)));
    const auto c = LocationGroupingService::readFileCoordinate(located);
    ASSERT_TRUE(c);
    // EXIF keeps coordinates as fractions of whole numbers, so a small rounding is allowed; 1e-6
    // degrees is about a tenth of a metre.
    EXPECT_NEAR(c->latitude, -33.8568, 1e-6);
    EXPECT_NEAR(c->longitude, 151.2153, 1e-6);
    EXPECT_FALSE(LocationGroupingService::readFileCoordinate(plain));
    EXPECT_FALSE(LocationGroupingService::readFileCoordinate(dir.filePath("missing.jpg")));
}

PhotoAsset assetAt(const QString& id, std::optional<std::pair<double, double>> at)
{
    PhotoAsset asset;
    asset.localIdentifier = id;
    if (at)
        asset.location = PhotoLocation{at->first, at->second, std::nullopt};
    return asset;
}

struct Report {
    QString phase;
    int processed;
    int total;
    bool operator==(const Report&) const = default;
};

TEST(LocationGroupingServiceTest, FilesFirstThenLibraryInListOrderWithTheSummaryLine)
{
    QTemporaryDir dir;
    test::ExifFields exif;
    exif.gps = test::GpsFix{10, "N", 20, "E"};
    ASSERT_TRUE(test::writeJpeg(dir.filePath("a.jpg"), test::patternImage(16, 16), exif));
    ASSERT_TRUE(test::writeJpeg(dir.filePath("b.jpg"), test::patternImage(16, 16)));

    // The mix covers a file with a position, a file without one that has an asset, library photos
    // with and without a usable position, and one photo with no source at all.
    QList<PhotoItem> photos{test::libraryPhoto("L-zero"),
                            test::filePhoto("A", dir.filePath("a.jpg")),
                            test::filePhoto("B", dir.filePath("b.jpg")),
                            test::libraryPhoto("L-none"),
                            test::libraryPhoto("L-nan"),
                            test::photo("nothing")};
    // A file without a position falls back on its asset.
    photos[2].assetIdentifier = "L-b";
    LocationGroupingService service;
    QList<QStringList> fetches;
    // Answers in another order than the identifiers were asked in, so the service has to match
    // assets by identifier and not by place in the list.
    service.setAssetFetcher([&](const QStringList& ids) {
        fetches.append(ids);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return QList<PhotoAsset>{assetAt("L-b", std::pair{1.0, 2.0}), assetAt("L-none", {}),
                                 assetAt("L-nan", std::pair{nan, 2.0}),
                                 assetAt("L-zero", std::pair{0.0, 0.0})};
    });
    test::ConsoleCapture console;
    const auto located = service.collectPhotoLocations(photos);
    QStringList ids;
    for (const LocatedPhoto& l : located)
        ids.append(l.photo.id);
    // A comes first although L-zero is listed before it, since files are settled before the
    // library. B counts among the library results because its position came from its asset.
    EXPECT_EQ(ids, (QStringList{"A", "L-zero", "B"}));
    EXPECT_EQ(located[1].coordinate.latitude, 0.0); // the library's 0, 0 is a place
    // One fetch in list order. A is not in it, as its file already gave a position, and neither is
    // the photo without an identifier.
    EXPECT_EQ(fetches, (QList<QStringList>{{"L-zero", "L-b", "L-none", "L-nan"}}));
    // B is counted twice, as a file and as a library photo, while the photo with no source is in
    // neither count. So 2 and 4 add up to 6 only by chance. The four library photos include two
    // with a position, L-zero and L-b.
    EXPECT_EQ(console.startingWith("[LocationScan] "),
              QStringList{"[LocationScan] Total: 6 | File-based: 2 (1 with GPS) | Library: 4 (2 "
                          "with GPS) | Total with GPS: 3"});

    const auto none = LocationGroupingService().collectPhotoLocations({});
    EXPECT_TRUE(none.isEmpty());
    // Index 1, because the capture still holds the first summary. value() gives an empty text when
    // there is no second line, so the check fails cleanly.
    EXPECT_EQ(console.startingWith("[LocationScan] ").value(1),
              "[LocationScan] Total: 0 | File-based: 0 (0 with GPS) | Library: 0 (0 with GPS) | "
              "Total with GPS: 0");
}

TEST(LocationGroupingServiceTest, ReportsALibraryOnlyListInBatchesOf500)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < 1200; ++i)
        photos.append(test::libraryPhoto(QStringLiteral("L%1").arg(i)));
    LocationGroupingService service;
    QList<qsizetype> batches;
    service.setAssetFetcher([&](const QStringList& ids) {
        batches.append(ids.size());
        QList<PhotoAsset> assets;
        for (const QString& id : ids)
            assets.append(assetAt(id, std::pair{45.0, 7.0}));
        return assets;
    });
    QList<Report> reports;
    const auto located =
        service.collectPhotoLocations(photos, [&](const QString& phase, int done, int total) {
            reports.append({phase, done, total});
        });
    EXPECT_EQ(located.size(), 1200);
    // Each batch is full except the last, which takes the remaining 200.
    EXPECT_EQ(batches, (QList<qsizetype>{500, 500, 200}));
    const QString scan = "Scanning for GPS data…";
    const QString fetch = "Fetching library locations…";
    // The scan reports before a batch, so it starts at 0 and does not reach 1200. The fetch
    // reports after a batch, so it starts at 500 and ends at the total.
    EXPECT_EQ(reports, (QList<Report>{{scan, 0, 1200},
                                      {scan, 500, 1200},
                                      {scan, 1000, 1200},
                                      {fetch, 500, 1200},
                                      {fetch, 1000, 1200},
                                      {fetch, 1200, 1200}}));
}

TEST(LocationGroupingServiceTest, StopsBetweenChunksWithoutTheSummary)
{
    QList<PhotoItem> photos;
    for (int i = 0; i < 1200; ++i)
        photos.append(test::libraryPhoto(QStringLiteral("L%1").arg(i)));
    LocationGroupingService service;
    int fetches = 0;
    service.setAssetFetcher([&](const QStringList&) {
        ++fetches;
        return QList<PhotoAsset>{};
    });
    std::stop_source stop;
    test::ConsoleCapture console;
    service.collectPhotoLocations(
        photos,
        [&](const QString&, int done, int) {
            // The first report with 500 belongs to the scan, so the stop falls before its second
            // chunk and the fetch is never reached.
            if (done == 500)
                stop.request_stop();
        },
        stop.get_token());
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(console.startingWith("[LocationScan] ").isEmpty());
    // With the token already stopped, grouping gives up with an empty list and no partial
    // clusters.
    EXPECT_TRUE(service.clusterPhotos(photos, 500, {}, stop.get_token()).isEmpty());
}

// ---- Clustering ----

// A point `metres` east of (latitude, longitude) along the parallel, near enough.
LocatedPhoto at(const QString& id, double latitude, double longitude, double metresEast = 0)
{
    // A parallel shrinks with the cosine of its latitude, so the same distance spans more degrees
    // away from the equator: 400 m is about 0.0036° at the equator and 0.0054° at 48°.
    const double degrees =
        metresEast / (6'371'000.0 * std::cos(latitude * M_PI / 180.0)) * 180.0 / M_PI;
    return {test::photo(id), {latitude, longitude + degrees}};
}

// Keeps the order of clusters and of their members, so a comparison checks both.
QList<QStringList> membersOf(const QList<LocationCluster>& clusters)
{
    QList<QStringList> out;
    for (const LocationCluster& c : clusters)
        out.append(test::idsOf(c.photos));
    return out;
}

TEST(LocationGroupingServiceTest, TheRadiusIsInclusive)
{
    const LocatedPhoto a = at("A", 52.52, 13.40);
    const LocatedPhoto at500 = at("B", 52.52, 13.40, 500);
    // The radius is the very distance the clustering measures, so "equal" is exact.
    const double radius = greatCircleMetres(a.coordinate.latitude, a.coordinate.longitude,
                                            at500.coordinate.latitude, at500.coordinate.longitude);
    struct Case {
        double metres;
        qsizetype clusters;
    };
    for (const Case c : {Case{499, 1}, Case{500, 1}, Case{501, 2}}) {
        // At 500 the point comes from the same arithmetic as the one the radius was measured to,
        // so the two distances agree to the last bit.
        const auto clusters = LocationGroupingService::clusterLocatedPhotos(
            {a, at("B", 52.52, 13.40, c.metres)}, radius);
        EXPECT_EQ(clusters.size(), c.clusters) << c.metres;
    }
}

TEST(LocationGroupingServiceTest, SeedsStayPutTiesGoToTheEarliestAndSizesOrder)
{
    // B joins A's seed; C is 400 m from B but 800 m from the seed A.
    auto clusters = LocationGroupingService::clusterLocatedPhotos(
        {at("A", 48.0, 11.0), at("B", 48.0, 11.0, 400), at("C", 48.0, 11.0, 800)}, 500);
    // Distance counts from the seed, not from the nearest member; otherwise B would act as a
    // bridge and bring C in.
    EXPECT_EQ(membersOf(clusters), (QList<QStringList>{{"A", "B"}, {"C"}}));
    // The cluster keeps the position of its first photo exactly and does not move to the mean of
    // its members.
    EXPECT_EQ(clusters[0].coordinate.longitude, 11.0);
    // Grouping sets no name.
    EXPECT_FALSE(clusters[0].placeName);
    EXPECT_NE(clusters[0].id, clusters[1].id);

    // T lies exactly between the seeds L and R, 400 m from each.
    clusters = LocationGroupingService::clusterLocatedPhotos(
        {at("L", 0.0, 30.0, -400), at("R", 0.0, 30.0, 400), at("T", 0.0, 30.0)}, 500);
    // L and R are 800 m apart, so both become seeds, and T comes last so that it has both to
    // choose from. The tie goes to L, the seed made first.
    EXPECT_EQ(membersOf(clusters), (QList<QStringList>{{"L", "T"}, {"R"}}));

    // Sizes 3 (made first), 5 and 3 come back 5, 3 (first), 3 (second).
    QList<LocatedPhoto> located;
    for (int i = 0; i < 3; ++i)
        located.append(at(QStringLiteral("x%1").arg(i), 10, 10));
    for (int i = 0; i < 5; ++i)
        located.append(at(QStringLiteral("y%1").arg(i), 20, 20));
    for (int i = 0; i < 3; ++i)
        located.append(at(QStringLiteral("z%1").arg(i), 30, 30));
    clusters = LocationGroupingService::clusterLocatedPhotos(located, 500);
    ASSERT_EQ(clusters.size(), 3);
    // The two clusters of three keep the order they were made in, so the sort by size has to be
    // stable.
    EXPECT_EQ(clusters[0].photos.first().id, "y0");
    EXPECT_EQ(clusters[1].photos.first().id, "x0");
    EXPECT_EQ(clusters[2].photos.first().id, "z0");
}

// Every located photo measured against every seed, as the rule reads.
QList<QStringList> bruteForce(const QList<LocatedPhoto>& located, double radius)
{
    QList<LocationCoordinate> seeds;
    QList<QStringList> members;
    for (const LocatedPhoto& l : located) {
        // -1 means that no seed is in reach yet; index 0 is a real seed.
        qsizetype best = -1;
        double bestDistance = 0;
        for (qsizetype s = 0; s < seeds.size(); ++s) {
            const double d = greatCircleMetres(l.coordinate.latitude, l.coordinate.longitude,
                                               seeds[s].latitude, seeds[s].longitude);
            // The radius is inclusive, but the comparison between seeds is strict, so a later seed
            // at the same distance does not replace an earlier one.
            if (d <= radius && (best < 0 || d < bestDistance)) {
                best = s;
                bestDistance = d;
            }
        }
        if (best >= 0) {
            members[best].append(l.photo.id);
        } else {
            // A photo out of reach of the seeds so far becomes a seed itself. The result therefore
            // depends on list order, and the grid must go through the photos in the same order.
            seeds.append(l.coordinate);
            members.append({l.photo.id});
        }
    }
    // Stable, so clusters of equal size stay in the order they were made.
    std::stable_sort(
        members.begin(), members.end(),
        [](const QStringList& a, const QStringList& b) { return a.size() > b.size(); });
    return members;
}

TEST(LocationGroupingServiceTest, TheGridAgreesWithMeasuringEverySeed)
{
    struct Area {
        const char* what;
        double latitude;
        double longitude;
        double spreadMetres;
        double radius;
    };
    // Places where a grid of cells is most easily wrong: longitude jumps from 180 to -180 at the
    // date line, and near a pole a short walk crosses many degrees. The city is the ordinary case,
    // and the last one combines large cells with the date line.
    const Area areas[] = {
        {"across the date line", -17.0, 179.995, 3000, 500},
        {"near the north pole", 89.9, 0, 20000, 500},
        {"at the south pole", -89.999, 40, 3000, 500},
        {"a city", 40.7, -74.0, 8000, 500},
        {"a wide radius", 10, 179.9, 400'000, 50'000},
    };
    for (const Area& area : areas) {
        // Seeded afresh with a fixed number for each area, so a failure can be repeated and does
        // not depend on the areas before it.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> offset(-area.spreadMetres, area.spreadMetres);
        QList<LocatedPhoto> located;
        for (int i = 0; i < 1500; ++i) {
            const double north = offset(random);
            double latitude = area.latitude + north / 6'371'000.0 * 180.0 / M_PI;
            // Near the north pole, 20,000 m is about 0.18°, which would carry 89.9 past 90.
            latitude = std::clamp(latitude, -90.0, 90.0);
            LocatedPhoto l = at(QString::number(i), latitude, area.longitude, offset(random));
            // Brings the longitude back into -180 to 180, so 180.005 becomes -179.995. Close to a
            // pole the eastward step can be many full turns, which this removes as well.
            l.coordinate.longitude = std::remainder(l.coordinate.longitude, 360.0);
            located.append(l);
        }
        // Some at exactly the same places, for ties.
        for (int i = 0; i < 100; ++i)
            located.append({test::photo(QStringLiteral("d%1").arg(i)), located[i * 7].coordinate});
        // Comparing names in order is stricter than comparing sizes: a photo given to the wrong
        // one of two seeds fails even when the counts agree.
        EXPECT_EQ(membersOf(LocationGroupingService::clusterLocatedPhotos(located, area.radius)),
                  bruteForce(located, area.radius))
            << area.what;
    }
}

// ---- Names ----

TEST(LocationGroupingServiceTest, TheNameCacheAnswersRepeatedPlaces)
{
    auto clock = std::make_shared<FakeLookupClock>();
    auto geocoder = std::make_shared<ScriptedGeocoder>(clock, 1300ms, [](double, double) {
        return ScriptedGeocoder::Answer(QList{mark("Oslo", "Oslo", {}, "Norway")});
    });
    auto cache = std::make_shared<PlaceNameCache>();
    // The cache is shared by pointer, so names found by this service can be used by the next one.
    LocationGroupingService service(geocoder, clock, cache);
    EXPECT_EQ(service.reverseGeocode(59.91391, 10.75221), "Oslo");
    // The same place to 1e-4°, from a second service over the same cache: no lookup, no wait.
    LocationGroupingService again(geocoder, clock, cache);
    // Both positions round to 59.9139, 10.7522, though neither number is equal to the one asked
    // before.
    EXPECT_EQ(again.reverseGeocode(59.91389, 10.75224), "Oslo");
    EXPECT_EQ(geocoder->requests().size(), 1);
    // A cached answer skips the spacing too. The clock has not moved since the first lookup, so
    // going to the geocoder would have meant a wait.
    EXPECT_TRUE(clock->waits().isEmpty());
    // A failed lookup is not remembered.
    auto failing = std::make_shared<ScriptedGeocoder>(clock, 0ms, [](double, double) {
        // An error, unlike an empty list, means that the question was never answered.
        return ScriptedGeocoder::Answer(std::unexpected(QStringLiteral("offline")));
    });
    LocationGroupingService third(failing, clock, cache);
    EXPECT_EQ(third.reverseGeocode(1, 1), std::nullopt);
    EXPECT_EQ(third.reverseGeocode(1, 1), std::nullopt);
    // The second call asks again, so a place can still get its name once the geocoder works.
    EXPECT_EQ(failing->requests().size(), 2);
}

} // namespace
} // namespace orvanta
