/*
 * Turns a named style into a size and weight, then into a changed copy of the application font, so
 * the family follows whatever font the application has set.
 */
#include "ui/kit/text_styles.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace orvanta {

TextStyleMetrics TextStyles::metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return {26, QFont::Normal};
    case TextStyle::title:
        return {22, QFont::Normal};
    case TextStyle::title2:
        return {17, QFont::Normal};
    case TextStyle::title3:
        return {15, QFont::Normal};
    case TextStyle::headline:
        return {13, QFont::Bold};
    case TextStyle::body:
        return {13, QFont::Normal};
    case TextStyle::callout:
        return {12, QFont::Normal};
    case TextStyle::subheadline:
        return {11, QFont::Normal};
    case TextStyle::footnote:
        return {10, QFont::Normal};
    case TextStyle::caption:
        return {10, QFont::Normal};
    case TextStyle::caption2:
        return {10, QFont::Medium};
    }
    // Reached for a value outside the enumeration, which then counts as body text.
    return {13, QFont::Normal};
}

QFont TextStyles::font(TextStyle style)
{
    const TextStyleMetrics m = metrics(style);
    return systemFont(m.size, m.weight);
}

QFont TextStyles::font(TextStyle style, QFont::Weight weight)
{
    return systemFont(metrics(style).size, weight);
}

QFont TextStyles::systemFont(qreal size, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Sizes are layout units, so they are set in pixels: a 13 high body line fits a 34 high row.
    const int pixels =
        std::isfinite(size) ? static_cast<int>(std::lround(std::clamp(size, 1.0, 512.0))) : 13;
    // The size was held to 1…512 before rounding, so 0 gives 1 pixel and 12.5 gives 13. NaN and
    // infinity are caught first and give 13, as they have no usable whole number.
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace orvanta
