#pragma once

#include <QEasingCurve>

namespace orvanta {

// One switch for every animation of the views: durations are multiplied by the speed factor.
// Tests set it to 0 so that every animation lands on its end value at once.
class Animations {
public:
    static double speedFactor();
    static void setSpeedFactor(double factor);

    // `seconds` scaled by the speed factor, in whole milliseconds (0 means "no animation").
    static int durationMs(double seconds);

    // The platform's ease-in-out timing curve (a cubic Bézier from (0.42, 0) to (0.58, 1)).
    static QEasingCurve easeInOut();
};

// A spring as the platform animates one: `response` is the period of the undamped spring in
// seconds and `dampingFraction` its damping ratio (1: no overshoot, below: a little).
struct SpringCurve {
    double response = 0.55;
    double dampingFraction = 0.825;

    // Progress from 0 to 1 `seconds` after the start; may pass 1 on the way when underdamped.
    double value(double seconds) const;
    // Seconds until the motion stays within 0.1 % of its end.
    double settlingSeconds() const;
};

} // namespace orvanta
