/*
 * Holds the process-wide animation speed and turns seconds into scaled milliseconds, and computes
 * spring motion from closed formulas. The spring functions work in plain seconds and do not apply
 * the speed factor themselves.
 */
#include "ui/kit/animations.h"

#include <QPointF>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace orvanta {

namespace {
// Atomic, so it can be read and set from different threads without a lock.
std::atomic<double> g_speedFactor = 1.0;
}

double Animations::speedFactor()
{
    return g_speedFactor.load();
}

void Animations::setSpeedFactor(double factor)
{
    // Negative, infinite and NaN factors all become 0, so readers need only test for greater than
    // 0.
    g_speedFactor.store(std::isfinite(factor) && factor > 0 ? factor : 0.0);
}

int Animations::durationMs(double seconds)
{
    const double ms = seconds * 1000.0 * speedFactor();
    if (!std::isfinite(ms) || ms <= 0)
        return 0;
    // The cap of one hour keeps the value within an int. Rounding can still give 0, for anything
    // under half a millisecond.
    return static_cast<int>(std::lround(std::min(ms, 3'600'000.0)));
}

QEasingCurve Animations::easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

double SpringCurve::value(double seconds) const
{
    // Written as negated comparisons so that NaN is caught too. A spring without a positive
    // response jumps to its end as soon as time has passed.
    if (!(seconds > 0) || !(response > 0))
        return seconds > 0 ? 1.0 : 0.0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    // Critical damping needs its own formula, as the general one would divide by a damped
    // frequency of 0.
    if (zeta >= 1.0)
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 -
           std::exp(-zeta * omega * seconds) *
               (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double SpringCurve::settlingSeconds() const
{
    if (!(response > 0))
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    // The lower limit keeps the divisor above 0 and the result finite for an undamped spring. The
    // default spring settles after about 0.79 s.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    // The envelope of the oscillation, e^(−ζωt) / √(1 − ζ²), reaches 0.001 (with two more time
    // constants for the critical case, whose decay has a linear factor).
    const double amplitude = zeta >= 1.0 ? std::exp(2.0) : 1 / std::sqrt(1 - zeta * zeta);
    return std::log(1000.0 * amplitude) / (zeta * omega);
}

} // namespace orvanta
