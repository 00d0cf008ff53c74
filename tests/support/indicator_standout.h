#pragma once

#include <QColor>

class QAbstractButton;

namespace orvanta::test {

// The WCAG contrast ratio of two colours, 1 (none) to 21.
double contrastRatio(const QColor& a, const QColor& b);

// How the indicator of a radio button or check box stands out from what is painted around it,
// as its window shows it: the strongest contrast of its pixels against that background (its
// outline at least), and the share of its inside (between a centre dot and the outline) at 3:1
// or more, which is what tells a filled, chosen indicator from an empty one.
struct IndicatorStandout {
    double strongest = 1;
    double inside = 0;
    QColor background;
};

// Grabs the button's window (which must be shown) and measures the button's indicator in it.
IndicatorStandout indicatorStandout(QAbstractButton* button);

} // namespace orvanta::test
