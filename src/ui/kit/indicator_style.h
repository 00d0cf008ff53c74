#pragma once

#include <QProxyStyle>

class QWidget;

namespace orvanta {

// Radio and check indicators that read at a glance on any background, in a dark palette as in
// a light one: Fusion's own take their fill and outline from the base and window colours, which
// in a dark palette are near-black on dark grey. Here an unchecked indicator is a ring in a tone
// between the text and window colours, and the chosen one is filled with the highlight colour
// and marked in the highlighted-text colour. Everything else is Fusion's.
class IndicatorStyle : public QProxyStyle {
    Q_OBJECT
public:
    IndicatorStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // Gives every radio button and check box inside `root` (and `root` itself) this style; the
    // style belongs to `root`. A style is not inherited by children, so call it once the
    // controls are made.
    static void applyTo(QWidget* root);
};

} // namespace orvanta
