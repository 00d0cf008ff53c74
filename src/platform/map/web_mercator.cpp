/*
 * Converts between degrees and Web-Mercator world units, where y runs from 0 at the northern limit
 * to 1 at the southern.
 */
#include "platform/map/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvanta {

double WebMercator::projectX(double longitude)
{
    return (longitude + 180.0) / 360.0;
}

double WebMercator::projectY(double latitude)
{
    // The logarithm below grows without bound towards the poles, so the clamp keeps y finite and
    // within the square, give or take rounding.
    const double clamped = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    const double phi = clamped * std::numbers::pi / 180.0;
    return 0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi);
}

QPointF WebMercator::project(double latitude, double longitude)
{
    return {projectX(longitude), projectY(latitude)};
}

double WebMercator::latitudeAt(double y)
{
    const double n = std::numbers::pi * (1 - 2 * y);
    return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

double WebMercator::longitudeAt(double x)
{
    return x * 360.0 - 180.0;
}

double WebMercator::worldSize(double zoom)
{
    return kTileSize * std::exp2(zoom);
}

} // namespace orvanta
