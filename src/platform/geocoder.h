#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>

namespace orvanta {

// A named place near a coordinate, with the parts a reverse geocoder gives.
struct Placemark {
    std::optional<QString> name;
    std::optional<QString> locality;           // town or city
    std::optional<QString> administrativeArea; // state, region, province
    std::optional<QString> country;
    std::optional<QString> isoCountryCode;
    std::optional<double> latitude;
    std::optional<double> longitude;

    bool operator==(const Placemark&) const = default;
};

// The spacing an online reverse-geocoding service asks of its callers between two lookups.
inline constexpr std::chrono::milliseconds kOnlineGeocoderSpacing{1300};

// Turns coordinates into places. Implementations are safe to call from any thread.
class ReverseGeocoder {
public:
    virtual ~ReverseGeocoder() = default;
    // The least time callers leave between two lookups: an online service's rate limit
    // (kOnlineGeocoderSpacing); nothing for a lookup that never leaves the machine.
    virtual std::chrono::milliseconds minimumLookupSpacing() const
    {
        return std::chrono::milliseconds{0};
    }
    // Placemarks for a coordinate in degrees, best first (an empty list when no place is known
    // there), or an error text.
    virtual std::expected<QList<Placemark>, QString> reverseGeocode(double latitude,
                                                                    double longitude) = 0;
};

// Offline reverse geocoding over the installed city gazetteer: the nearest populated place
// within maxDistanceMetres. Nothing leaves the machine.
class GazetteerGeocoder final : public ReverseGeocoder {
public:
    static constexpr double kDefaultMaxDistanceMetres = 150'000;

    explicit GazetteerGeocoder(double maxDistanceMetres = kDefaultMaxDistanceMetres);
    std::expected<QList<Placemark>, QString> reverseGeocode(double latitude,
                                                            double longitude) override;

    // Number of places in the gazetteer (0 when it cannot be read).
    static int placeCount();
    // One shared instance with the default distance.
    static std::shared_ptr<ReverseGeocoder> shared();

private:
    double maxDistanceMetres_;
};

// Great-circle distance in metres (haversine, R = 6 371 000 m).
double greatCircleMetres(double latitudeA, double longitudeA, double latitudeB, double longitudeB);

} // namespace orvanta
