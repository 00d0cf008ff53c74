#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace orvanta {

// The camera and image properties of one image, the photographic values already as display
// text. Every field is optional; the empty record has none.
struct ImageMetadata {
    std::optional<QString> cameraMake;
    std::optional<QString> cameraModel;
    std::optional<QString> lens;
    std::optional<QString> focalLength;          // "26 mm"
    std::optional<QString> aperture;             // "f/1.6"
    std::optional<QString> shutterSpeed;         // "1/250 s"
    std::optional<QString> iso;                  // "ISO 100"
    std::optional<QString> exposureCompensation; // "+0.3 EV"
    std::optional<QString> flash;                // "Fired" / "Did Not Fire"
    std::optional<QString> whiteBalance;         // "Auto" / "Manual"
    std::optional<QString> colorSpace;
    std::optional<QString> software;
    std::optional<std::int64_t> orientation;
    std::optional<double> gpsLatitude;  // degrees
    std::optional<double> gpsLongitude; // degrees
    std::optional<double> gpsAltitude;  // metres
    std::optional<QDateTime> captureDate;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    std::optional<std::int64_t> dpi;
    std::optional<std::int64_t> bitDepth;
    std::optional<bool> hasAlpha;
    std::optional<QString> fileFormat; // uniform type identifier
    std::optional<QString> profileName;

    bool operator==(const ImageMetadata&) const = default;

    // The labelled rows of the information panel, in panel order, for the fields present.
    QList<std::pair<QString, QString>> infoRows() const;

    // The labels whose values differ between two records (side-by-side review).
    static QSet<QString> differingLabels(const ImageMetadata& a, const ImageMetadata& b);
    // The same keys under the name the side-by-side review asks for them by: a text field that
    // one record has and the other lacks, or that differs; "Dimensions" and "Date" likewise.
    static QSet<QString> comparisonRows(const ImageMetadata& a, const ImageMetadata& b)
    {
        return differingLabels(a, b);
    }
};

} // namespace orvanta
