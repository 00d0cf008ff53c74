#pragma once

#include "common/json_codec.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <cstdint>

namespace orvanta {

// What import keeps and drops. Shared by the application state, the import settings and the
// saved session.
struct FilterSettings {
    std::int64_t minWidth = 100;  // pixels; a known width below it drops the item
    std::int64_t minHeight = 100; // pixels; a known height below it drops the item
    bool skipVideos = false;
    bool skipScreenshots = false;
    bool enableSidecarHandling = true;
    // Lower-case extensions without the dot; files with them are neither listed nor loaded.
    QSet<QString> skippedFormats;

    friend bool operator==(const FilterSettings&, const FilterSettings&) = default;
};

// All six keys are always written; reading requires all six with the right kinds and ignores
// any other key.
QJsonObject toJson(const FilterSettings& settings);
template <>
Decoded<FilterSettings> fromJson<FilterSettings>(const QJsonObject& object);

} // namespace orvanta
