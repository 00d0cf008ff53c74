#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

namespace orvanta {

// A feature print of a photo's content that is compared by distance rather than by bytes
// (the `subjects` method). Implementations must allow computeDistance on several threads at
// once, since pair scoring runs across cores.
class FeaturePrintObservation {
public:
    virtual ~FeaturePrintObservation() = default;

    // Distance to another print of the same kind; nothing when they cannot be compared.
    virtual std::optional<float> computeDistance(const FeaturePrintObservation& other) const = 0;
};

// What the feature phase makes of one photo: bytes for bitmaps and histograms, a print object
// for subjects.
using ImageFeature = std::variant<QByteArray, std::shared_ptr<const FeaturePrintObservation>>;

// Photo id → feature. A photo without a computed feature has no entry.
using FeatureMap = QHash<QString, ImageFeature>;

} // namespace orvanta
