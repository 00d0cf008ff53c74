/*
 * Finds the populated place nearest to a coordinate by scanning the whole geonames city list. The
 * list is loaded into one process-wide vector on first use, by a lookup or by placeCount, and is
 * only read after that, so lookups can share it. A lookup returns one placemark at most, and an
 * empty list when nothing lies within the distance limit.
 */
#include "platform/geocoder.h"

#include <geonames.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace orvanta {

namespace {

struct Place {
    double latitude;
    double longitude;
    QString name;
    QString state;
    QString country;
    QString countryCode;
};

std::optional<QString> text(const char* value)
{
    if (!value)
        return std::nullopt;
    const QString s = QString::fromUtf8(value).trimmed();
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// The gazetteer, read once.
const std::vector<Place>& places()
{
    static std::vector<Place> all;
    static std::once_flag once;
    // Threads that arrive during the first load wait here until the vector is full; later callers
    // pass straight through.
    std::call_once(once, [] {
        const gint count = geonames_get_n_cities();
        all.reserve(count > 0 ? size_t(count) : 0);
        for (gint i = 0; i < count; ++i) {
            GeonamesCity* city = geonames_get_city(i);
            if (!city)
                continue;
            Place p;
            p.latitude = geonames_city_get_latitude(city);
            p.longitude = geonames_city_get_longitude(city);
            p.name = text(geonames_city_get_name(city)).value_or(QString());
            p.state = text(geonames_city_get_state(city)).value_or(QString());
            p.country = text(geonames_city_get_country(city)).value_or(QString());
            p.countryCode = text(geonames_city_get_country_code(city)).value_or(QString());
            // The texts have been copied into QStrings by now, so the city can be released even
            // when the place is then dropped.
            geonames_city_free(city);
            if (std::isfinite(p.latitude) && std::isfinite(p.longitude) && !p.name.isEmpty())
                all.push_back(std::move(p));
        }
    });
    return all;
}

std::optional<QString> nonEmpty(const QString& s)
{
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

} // namespace

double greatCircleMetres(double latitudeA, double longitudeA, double latitudeB, double longitudeB)
{
    constexpr double radius = 6'371'000.0;
    constexpr double toRadians = std::numbers::pi / 180.0;
    const double dLat = (latitudeB - latitudeA) * toRadians;
    const double dLon = (longitudeB - longitudeA) * toRadians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(latitudeA * toRadians) * std::cos(latitudeB * toRadians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root slightly above 1 for points on opposite sides of the globe, where
    // asin would give NaN.
    return 2 * radius * std::asin(std::min(1.0, std::sqrt(a)));
}

GazetteerGeocoder::GazetteerGeocoder(double maxDistanceMetres)
    : maxDistanceMetres_(maxDistanceMetres)
{
}

int GazetteerGeocoder::placeCount()
{
    return int(places().size());
}

std::shared_ptr<ReverseGeocoder> GazetteerGeocoder::shared()
{
    static const std::shared_ptr<ReverseGeocoder> instance = std::make_shared<GazetteerGeocoder>();
    return instance;
}

std::expected<QList<Placemark>, QString> GazetteerGeocoder::reverseGeocode(double latitude,
                                                                           double longitude)
{
    // The finite test is needed because NaN compares false with both limits and would slip
    // through.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 ||
        std::fabs(longitude) > 180)
        return std::unexpected(QStringLiteral("The coordinate is not on the globe."));
    const auto& all = places();
    if (all.empty())
        return std::unexpected(QStringLiteral("The place gazetteer is not available."));
    const Place* nearest = nullptr;
    // Starts at the limit and shrinks with each nearer place, so the latitude test rejects more as
    // the scan goes on. At 150 000 m it skips places over about 1.36 degrees north or south. Its
    // 110 000 m per degree stays below the 111 195 m that the radius gives, so no place in range
    // is lost.
    double best = maxDistanceMetres_;
    for (const Place& p : all) {
        // A cheap bound first: a degree of latitude is over 110 km everywhere.
        if (std::fabs(p.latitude - latitude) * 110'000.0 > best)
            continue;
        const double d = greatCircleMetres(latitude, longitude, p.latitude, p.longitude);
        // A place exactly at the limit still counts, and of two equally distant places the later
        // one wins.
        if (d <= best) {
            best = d;
            nearest = &p;
        }
    }
    if (!nearest)
        return QList<Placemark>{};
    Placemark mark;
    // The gazetteer lists cities, so the city name serves as both name and locality; empty texts
    // become absent values.
    mark.name = nonEmpty(nearest->name);
    mark.locality = nonEmpty(nearest->name);
    mark.administrativeArea = nonEmpty(nearest->state);
    mark.country = nonEmpty(nearest->country);
    mark.isoCountryCode = nonEmpty(nearest->countryCode);
    mark.latitude = nearest->latitude;
    mark.longitude = nearest->longitude;
    return QList<Placemark>{mark};
}

} // namespace orvanta
