/*
 * Measures how clearly the indicator of a button can be seen in a grab of its window. The style
 * tells where the indicator lies, a ring around that place gives the background colour, and each
 * pixel of the indicator is then compared with that colour. The background has to be known before
 * any contrast is taken.
 */
#include "support/indicator_standout.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace orvanta::test {

double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Adding 0.05 keeps the division away from zero: white on black gives 1.05 / 0.05 = 21. Taking
    // the larger over the smaller makes the order of the colours irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

IndicatorStandout indicatorStandout(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    // Any button that is not a QRadioButton is measured where the style draws a check box.
    const QStyle::SubElement element = qobject_cast<QRadioButton*>(button)
                                           ? QStyle::SE_RadioButtonIndicator
                                           : QStyle::SE_CheckBoxIndicator;
    QWidget* window = button->window();
    const QRect rect = button->style()
                           ->subElementRect(element, &option, button)
                           .translated(button->mapTo(window, QPoint(0, 0)));
    const QImage image = window->grab().toImage();
    // The grab is in device pixels and the geometry is not: a window 400 wide grabbed as 800 gives
    // 2, so x = 10 reads column 20.
    const double scale = image.width() / double(window->width());
    const auto pixel = [&](int x, int y) {
        // The ring can reach past the window when the indicator sits near its edge; the clamp then
        // reads the edge pixel again.
        return image.pixelColor(std::clamp(int(x * scale), 0, image.width() - 1),
                                std::clamp(int(y * scale), 0, image.height() - 1));
    };

    // The background is the colour most of a thin ring just outside the indicator shows.
    QHash<QRgb, int> around;
    // The ring takes the pixels 2 to 4 away from the indicator. The nearest one is left out, as it
    // may carry the outline's soft edge.
    const QRect outer = rect.adjusted(-4, -4, 4, 4);
    const QRect inner = rect.adjusted(-1, -1, 1, 1);
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y))
                ++around[pixel(x, y).rgb()];
    IndicatorStandout standout;
    int most = 0;
    for (auto it = around.cbegin(); it != around.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            standout.background = QColor::fromRgb(it.key());
        }

    const QPointF centre = QRectF(rect).center();
    const double side = std::min(rect.width(), rect.height());
    int strongInside = 0;
    int inside = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const double c = contrastRatio(pixel(x, y), standout.background);
            standout.strongest = std::max(standout.strongest, c);
            // Distance of the pixel's centre from the middle, as a share of the shorter side. For
            // a side of 16 the band from 0.22 to 0.34 covers about 3.5 to 5.4 pixels.
            const double r = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) / side;
            if (r >= 0.22 && r <= 0.34) {
                ++inside;
                strongInside += c >= 3.0;
            }
        }
    // A very small indicator may have no pixel in the band; its share is then 0.
    standout.inside = inside > 0 ? double(strongInside) / inside : 0;
    return standout;
}

} // namespace orvanta::test
