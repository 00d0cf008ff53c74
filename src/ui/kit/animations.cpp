#include "ui/kit/animations.h"

#include <QPointF>

#include <atomic>
#include <cmath>

namespace orvanta {

namespace {
std::atomic<double> g_speedFactor = 1.0;
}

double Animations::speedFactor()
{
    return g_speedFactor.load();
}

void Animations::setSpeedFactor(double factor)
{
    g_speedFactor.store(std::isfinite(factor) && factor > 0 ? factor : 0.0);
}

int Animations::durationMs(double seconds)
{
    const double ms = seconds * 1000.0 * speedFactor();
    if (!std::isfinite(ms) || ms <= 0)
        return 0;
    return static_cast<int>(std::lround(std::min(ms, 3'600'000.0)));
}

QEasingCurve Animations::easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace orvanta
