#pragma once

#include "model/photo_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

// A position on the earth in degrees.
struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;
};

// One place with the photos taken there. Kept in memory only and deliberately without
// equality: every assignment of a list of clusters is announced.
struct LocationCluster {
    QString id; // UUID text, new on every clustering run
    LocationCoordinate coordinate;
    std::optional<QString> placeName;
    QList<PhotoItem> photos;
};

} // namespace orvanta
