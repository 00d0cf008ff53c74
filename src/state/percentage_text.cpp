#include "state/percentage_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvanta {

QString percentageText(double percent)
{
    using Limits = std::numeric_limits<std::int64_t>;
    // -2^63 is exact as a double; 2^63 is the first value above the range.
    constexpr double lowest = static_cast<double>(Limits::min());
    std::int64_t whole = 0;
    if (std::isnan(percent))
        whole = 0;
    else if (percent <= lowest)
        whole = Limits::min();
    else if (percent >= -lowest)
        whole = Limits::max();
    else
        whole = static_cast<std::int64_t>(percent);
    return QString::number(whole) + u'%';
}

} // namespace orvanta
