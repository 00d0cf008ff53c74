#pragma once

#include "state/screen.h"

#include <QColor>
#include <QLinearGradient>
#include <QPalette>

class QApplication;

namespace orvanta {

// A two-colour gradient from the top-leading corner to the bottom-trailing corner.
struct DiagonalGradient {
    QColor first;
    QColor second;

    QLinearGradient over(const QRectF& rect) const;
    friend bool operator==(const DiagonalGradient&, const DiagonalGradient&) = default;
};

// A three-colour gradient from the top edge to the bottom edge, evenly spaced.
struct BackgroundGradient {
    QColor top;
    QColor middle;
    QColor bottom;

    QLinearGradient over(const QRectF& rect) const;
    friend bool operator==(const BackgroundGradient&, const BackgroundGradient&) = default;
};

// The one dark look of the main window.
class Theme {
public:
    static const DiagonalGradient& violetGradient();
    static const DiagonalGradient& magentaGradient();
    static const DiagonalGradient& blueGradient();
    static const DiagonalGradient& orangeGradient();

    static const QColor& textPrimary();
    static const QColor& textSecondary();
    static const QColor& textTertiary();

    static BackgroundGradient backgroundGradient(Screen screen);
    static QColor accentColor(Screen screen);

    // The platform's named colours as the dark appearance shows them.
    static QColor systemRed();
    static QColor systemOrange();
    static QColor systemYellow();
    static QColor systemGreen();
    static QColor systemBlue();
    static QColor systemGray();

    // The dark palette of the Fusion style that the whole application uses.
    static QPalette darkPalette();
    // Radio buttons drawn on a gradient or a glass card: Fusion's indicator takes its outline
    // from the window colour and all but vanishes there.
    static QString indicatorStyleSheet();

    // Fusion style, the dark palette, the application font and the symbol font, for the
    // application object; call once right after creating it.
    static void apply(QApplication& app);
};

// Colour from components 0…1 (sRGB) and an opacity.
QColor rgb(double red, double green, double blue, double opacity = 1.0);
// White or black at an opacity.
QColor white(double opacity = 1.0);
QColor black(double opacity = 1.0);
// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(const QColor& color, double opacity);

} // namespace orvanta
