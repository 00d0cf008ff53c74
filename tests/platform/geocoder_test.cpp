/*
 * Checks that coordinates are turned into the nearest known place and that great-circle distances
 * are right. Answers have two levels: no value for coordinates that cannot exist, and an empty
 * list for valid ones with no place in range. The distance function is the yardstick of the first
 * test and is checked by itself in the last.
 */
#include "platform/geocoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orvanta;

TEST(GazetteerGeocoder, NamesTheNearestPlaceWithItsRegionAndCountry)
{
    ASSERT_GT(GazetteerGeocoder::placeCount(), 10000);
    GazetteerGeocoder geocoder;
    const struct {
        double latitude, longitude;
        const char* locality;
        const char* country;
    } cases[] = {
        {-33.8688, 151.2093, "Sydney", "Australia"},
        {35.6895, 139.6917, "Tokyo", "Japan"},
        {40.7128, -74.0060, "New York", "United States of America"},
        {52.5200, 13.4050, "Berlin", "Germany"},
    };
    for (const auto& c : cases) {
        const auto answer = geocoder.reverseGeocode(c.latitude, c.longitude);
        ASSERT_TRUE(answer) << c.locality;
        ASSERT_EQ(answer->size(), 1) << c.locality;
        const Placemark& place = answer->front();
        EXPECT_EQ(place.locality, QString::fromUtf8(c.locality));
        EXPECT_EQ(place.country, QString::fromUtf8(c.country));
        EXPECT_TRUE(place.administrativeArea) << c.locality;
        // The answer carries the position of the place found, not the one asked about, so the two
        // may differ, here by less than 20 km.
        EXPECT_LT(greatCircleMetres(c.latitude, c.longitude, *place.latitude, *place.longitude),
                  20'000);
    }
}

TEST(GazetteerGeocoder, KnowsNoPlaceFarOutAtSeaAndRefusesImpossibleCoordinates)
{
    GazetteerGeocoder geocoder;
    const auto sea = geocoder.reverseGeocode(0.0, -30.0); // mid-Atlantic
    ASSERT_TRUE(sea);
    EXPECT_TRUE(sea->isEmpty());
    EXPECT_FALSE(geocoder.reverseGeocode(91.0, 0.0));
    EXPECT_FALSE(geocoder.reverseGeocode(0.0, 181.0));
    EXPECT_FALSE(geocoder.reverseGeocode(std::nan(""), 0.0));
    // A tighter radius leaves out what the default one finds.
    GazetteerGeocoder near(1.0);
    EXPECT_TRUE(near.reverseGeocode(-33.80, 151.30)->isEmpty());
}

TEST(GreatCircle, MeasuresOnTheEarthSphere)
{
    EXPECT_NEAR(greatCircleMetres(48.8566, 2.3522, 51.5074, -0.1278), 343'500,
                1'000); // Paris–London
    EXPECT_DOUBLE_EQ(greatCircleMetres(10, 20, 10, 20), 0.0);
    // Opposite points of the equator are half a circumference apart: pi times a radius of 6,371
    // km, about 20,015 km.
    EXPECT_NEAR(greatCircleMetres(0, 0, 0, 180), std::numbers::pi * 6'371'000, 1);
}
