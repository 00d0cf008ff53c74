#pragma once

#include <QString>

namespace orvanta {

// A stored percentage as a whole number and "%": cut toward zero (87.9 reads "87%"). A value
// that is not a number reads "0%"; one beyond the 64-bit range, infinities included, reads as
// the range's end.
QString percentageText(double percent);

} // namespace orvanta
