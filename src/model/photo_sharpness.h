#pragma once

#include "model/photo_item.h"

#include <QHash>
#include <QString>

#include <optional>

namespace orvanta {

// The sharpness (0…100) to show for a photo, or none when it was never scored. A score a blur
// scan computed (`computed`, by photo id) wins. Records start with a `blurScore` of 0 and nothing
// writes it later, so the record's own value counts only above 0 (a restored session's score).
std::optional<double> shownSharpness(const PhotoItem& photo,
                                     const QHash<QString, double>& computed = {});

} // namespace orvanta
