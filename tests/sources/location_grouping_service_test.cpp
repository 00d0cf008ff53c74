#include "sources/location_grouping_service.h"
#include "support/fake_lookup_clock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using test::FakeLookupClock;
using test::ScriptedGeocoder;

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
    auto geocoder = std::make_shared<ScriptedGeocoder>(clock, 1300ms, [](double, double) {
        return ScriptedGeocoder::Answer(QList{mark("Paris", "Paris", "Île-de-France", "France")});
    });
    LocationGroupingService service(geocoder, clock);
    EXPECT_EQ(service.lastGeocodeTime(), std::nullopt);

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
    ASSERT_EQ(times.size(), 3);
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
    EXPECT_EQ(service.reverseGeocode(1, 2, stop.get_token()), std::nullopt); // nothing there
    clock->onWait([&] { stop.request_stop(); });
    EXPECT_EQ(service.reverseGeocode(1, 2, stop.get_token()), std::nullopt);
    EXPECT_EQ(geocoder->requests().size(), 1);
}

TEST(LocationGroupingServiceTest, TheRealClockWaitEndsOnStop)
{
    std::stop_source stop;
    stop.request_stop();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(
        LookupClock::steady()->waitUntil(LookupClock::steady()->now() + 60s, stop.get_token()));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(LookupClock::steady()->waitUntil(LookupClock::steady()->now() + 1ms, {}));
}

TEST(LocationGroupingServiceTest, TheGazetteerNeedsNoSpacing)
{
    EXPECT_EQ(GazetteerGeocoder().minimumLookupSpacing(), 0ms);
    EXPECT_EQ(kOnlineGeocoderSpacing, 1300ms);
}

} // namespace
} // namespace orvanta
