/*
 * Chooses between two scores for one photo: the computed one under its id, then the record's own.
 */
#include "model/photo_sharpness.h"

#include <cmath>

namespace orvanta {

std::optional<double> shownSharpness(const PhotoItem& photo, const QHash<QString, double>& computed)
{
    // A found entry decides alone: when it is negative or not finite the result is none, even if
    // the record has a usable score.
    if (const auto found = computed.constFind(photo.id); found != computed.cend())
        return std::isfinite(*found) && *found >= 0 ? std::optional(*found) : std::nullopt;
    if (std::isfinite(photo.blurScore) && photo.blurScore > 0)
        return photo.blurScore;
    return std::nullopt;
}

} // namespace orvanta
