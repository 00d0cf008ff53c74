#pragma once

#include <QFont>

namespace orvanta {

// The named text styles every screen uses, from the largest to the smallest.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

struct TextStyleMetrics {
    qreal size;           // in device-independent pixels
    QFont::Weight weight; // the style's own weight
};

class TextStyles {
public:
    static TextStyleMetrics metrics(TextStyle style);

    // The application font at the style's size and weight.
    static QFont font(TextStyle style);
    // The same with another weight (for example "title 2, semibold").
    static QFont font(TextStyle style, QFont::Weight weight);

    // The application font at an explicit size ("system font, size 11, medium").
    static QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
};

} // namespace orvanta
