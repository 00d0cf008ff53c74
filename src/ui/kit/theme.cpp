/*
 * Supplies the fixed dark look: small helpers build colours from fractions, a table keyed by
 * screen gives backgrounds and accents, and a palette and style dress the standard widgets. Most
 * of it is stateless lookup that can be called in any order. The exception is apply(), which
 * changes the application itself and sets the base font that TextStyles later copies.
 */
#include "ui/kit/theme.h"

#include "ui/kit/symbols.h"

#include <QApplication>
#include <QStyleFactory>

#include <algorithm>

namespace orvanta {

// Only the opacity is clamped. The three components go to Qt as given, so callers keep them within
// 0…1.
QColor rgb(double red, double green, double blue, double opacity)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                            static_cast<float>(blue),
                            static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
}

QColor white(double opacity)
{
    return rgb(1, 1, 1, opacity);
}

QColor black(double opacity)
{
    return rgb(0, 0, 0, opacity);
}

QColor withOpacity(const QColor& color, double opacity)
{
    QColor c = color;
    // The new opacity scales the one already there: white(0.6) with 0.5 ends at 0.3. A factor
    // above 1 makes a translucent colour more solid, and the clamp stops it at opaque.
    c.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

QLinearGradient DiagonalGradient::over(const QRectF& rect) const
{
    // The end points are in the coordinates of `rect`, so a gradient must be built again when the
    // area moves or changes size. For a 200 × 100 area at the origin, the even mix of both colours
    // falls at (100, 50).
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, first);
    g.setColorAt(1, second);
    return g;
}

QLinearGradient BackgroundGradient::over(const QRectF& rect) const
{
    // Both ends share the left edge's x, so the colour changes with height alone. In an area from
    // y 0 to 400, `middle` is reached at 200.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(0.5, middle);
    g.setColorAt(1, bottom);
    return g;
}

const DiagonalGradient& Theme::violetGradient()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The other gradients and the text colours work the same way.
    static const DiagonalGradient g{rgb(0.45, 0.2, 0.85), rgb(0.65, 0.25, 0.9)};
    return g;
}

const DiagonalGradient& Theme::magentaGradient()
{
    static const DiagonalGradient g{rgb(0.75, 0.2, 0.55), rgb(0.55, 0.15, 0.8)};
    return g;
}

const DiagonalGradient& Theme::blueGradient()
{
    static const DiagonalGradient g{rgb(0.15, 0.35, 0.85), rgb(0.3, 0.55, 0.95)};
    return g;
}

const DiagonalGradient& Theme::orangeGradient()
{
    static const DiagonalGradient g{rgb(0.9, 0.45, 0.15), rgb(0.95, 0.6, 0.25)};
    return g;
}

const QColor& Theme::textPrimary()
{
    static const QColor c = white();
    return c;
}

const QColor& Theme::textSecondary()
{
    // The lesser text colours are white with less opacity, not fixed greys, so the background
    // tints them. Over black, 0.6 shows as 153 of 255.
    static const QColor c = white(0.6);
    return c;
}

const QColor& Theme::textTertiary()
{
    static const QColor c = white(0.35);
    return c;
}

namespace {

// Red, green and blue fractions for one screen. The rows below fill the members by position, so
// changing their order here would silently swap colours.
struct ScreenLook {
    double top[3];
    double middle[3];
    double bottom[3];
    double accent[3];
};

// There is no default label, so a compiler can warn about a screen that has no row. A value that
// matches no case gets the dashboard's look through a second call; the dashboard row must
// therefore stay, or that call would repeat without end.
ScreenLook lookOf(Screen screen)
{
    // clang-format off
    switch (screen) {
    case Screen::welcome: return {{0.25, 0.12, 0.45}, {0.18, 0.08, 0.35}, {0.08, 0.06, 0.18}, {0.55, 0.35, 0.95}};
    case Screen::dashboard: return {{0.18, 0.10, 0.35}, {0.12, 0.08, 0.28}, {0.08, 0.06, 0.18}, {0.55, 0.35, 0.95}};
    case Screen::browser: return {{0.10, 0.18, 0.38}, {0.08, 0.12, 0.30}, {0.06, 0.08, 0.18}, {0.30, 0.60, 0.95}};
    case Screen::results: return {{0.20, 0.14, 0.40}, {0.14, 0.10, 0.32}, {0.08, 0.06, 0.18}, {0.50, 0.50, 0.95}};
    case Screen::smartCleanup: return {{0.35, 0.10, 0.45}, {0.25, 0.08, 0.40}, {0.12, 0.06, 0.22}, {0.80, 0.30, 0.70}};
    case Screen::duplicates: return {{0.45, 0.10, 0.22}, {0.32, 0.08, 0.18}, {0.14, 0.06, 0.12}, {0.95, 0.40, 0.55}};
    case Screen::blurry: return {{0.40, 0.18, 0.10}, {0.30, 0.12, 0.12}, {0.14, 0.08, 0.10}, {0.95, 0.55, 0.20}};
    case Screen::screenshots: return {{0.08, 0.28, 0.30}, {0.06, 0.20, 0.25}, {0.06, 0.10, 0.16}, {0.25, 0.80, 0.75}};
    case Screen::livePhotos: return {{0.35, 0.28, 0.08}, {0.25, 0.18, 0.08}, {0.12, 0.10, 0.06}, {0.95, 0.75, 0.20}};
    case Screen::videoCompression: return {{0.38, 0.10, 0.12}, {0.28, 0.08, 0.14}, {0.14, 0.06, 0.10}, {0.90, 0.30, 0.30}};
    case Screen::photoCompression: return {{0.10, 0.22, 0.40}, {0.08, 0.15, 0.32}, {0.06, 0.08, 0.18}, {0.40, 0.70, 0.95}};
    case Screen::locationCleanup: return {{0.08, 0.30, 0.18}, {0.06, 0.20, 0.14}, {0.06, 0.10, 0.10}, {0.35, 0.80, 0.45}};
    case Screen::markedPhotos: return {{0.35, 0.10, 0.14}, {0.25, 0.08, 0.12}, {0.12, 0.06, 0.08}, {0.90, 0.35, 0.40}};
    case Screen::memories: return {{0.22, 0.15, 0.42}, {0.15, 0.10, 0.32}, {0.08, 0.06, 0.18}, {0.60, 0.50, 0.95}};
    case Screen::contacts: return {{0.12, 0.20, 0.38}, {0.08, 0.14, 0.28}, {0.06, 0.08, 0.16}, {0.45, 0.65, 0.90}};
    // The background is the same as that of `results`; the accent alone tells the two apart.
    case Screen::categoryReview: return {{0.20, 0.14, 0.40}, {0.14, 0.10, 0.32}, {0.08, 0.06, 0.18}, {0.70, 0.45, 0.90}};
    case Screen::vault: return {{0.18, 0.10, 0.32}, {0.12, 0.08, 0.24}, {0.07, 0.05, 0.14}, {0.55, 0.40, 0.90}};
    case Screen::organize: return {{0.08, 0.18, 0.30}, {0.06, 0.12, 0.22}, {0.05, 0.08, 0.14}, {0.30, 0.70, 0.85}};
    // Shares its background with `organize`, so a change to one of the two rows usually belongs in
    // both.
    case Screen::organizeHistory: return {{0.08, 0.18, 0.30}, {0.06, 0.12, 0.22}, {0.05, 0.08, 0.14}, {0.35, 0.65, 0.80}};
    case Screen::settings: return {{0.14, 0.12, 0.18}, {0.10, 0.09, 0.14}, {0.08, 0.06, 0.12}, {0.60, 0.60, 0.65}};
    }
    // clang-format on
    return lookOf(Screen::dashboard);
}

// Takes an array of exactly three, so one of another length does not compile. The result is
// opaque.
QColor fromTriple(const double (&c)[3])
{
    return rgb(c[0], c[1], c[2]);
}

} // namespace

BackgroundGradient Theme::backgroundGradient(Screen screen)
{
    const ScreenLook look = lookOf(screen);
    return {fromTriple(look.top), fromTriple(look.middle), fromTriple(look.bottom)};
}

QColor Theme::accentColor(Screen screen)
{
    // The temporary row lives until the end of this statement, long enough for the colour to be
    // copied out of it.
    return fromTriple(lookOf(screen).accent);
}

QColor Theme::systemRed()
{
    // These named colours use whole components 0…255, unlike the fractions that rgb() takes.
    return QColor(255, 69, 58);
}
QColor Theme::systemOrange()
{
    return QColor(255, 159, 10);
}
QColor Theme::systemYellow()
{
    return QColor(255, 214, 10);
}
QColor Theme::systemGreen()
{
    return QColor(48, 209, 88);
}
QColor Theme::systemBlue()
{
    return QColor(10, 132, 255);
}
QColor Theme::systemGray()
{
    return QColor(152, 152, 157);
}

QPalette Theme::darkPalette()
{
    QPalette p;
    const QColor window(30, 30, 34);
    const QColor base(22, 22, 26);
    const QColor text(235, 235, 240);
    // Readable, yet plainly dimmer than enabled text (about 6:1 on the window colour).
    const QColor disabled(150, 150, 158);
    const QColor accent = systemBlue();
    // Without a group, setColor() writes the role for active, inactive and disabled widgets alike.
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(34, 34, 40));
    p.setColor(QPalette::ToolTipBase, QColor(38, 38, 38));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 150));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(50, 50, 56));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(70, 70, 78));
    p.setColor(QPalette::Midlight, QColor(56, 56, 62));
    p.setColor(QPalette::Mid, QColor(40, 40, 46));
    p.setColor(QPalette::Dark, QColor(18, 18, 22));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    // The accent's blue channel is already at 255, so lighter() cannot brighten it further and
    // takes the surplus from the saturation: visited links come out paler.
    p.setColor(QPalette::LinkVisited, accent.lighter(120));
    // The disabled colours must come after the general ones above, which would otherwise overwrite
    // them.
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(70, 70, 78));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled);
    return p;
}

QString Theme::indicatorStyleSheet()
{
    // The 14 pixel indicator with a 1 pixel border on both sides is 16 wide, so a radius of 8
    // makes it a circle. When checked, white fills the inner 0.4 of the radius and blends into the
    // accent by 0.5, which softens the dot's edge. One arg() call replaces every %1, here with
    // "#0a84ff".
    return QStringLiteral(
               "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px;"
               " border: 1px solid rgba(255,255,255,150); background: rgba(255,255,255,24); }"
               "QRadioButton::indicator:hover { border: 1px solid rgba(255,255,255,210); }"
               "QRadioButton::indicator:checked { border: 1px solid %1; background: "
               "qradialgradient("
               "cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 white, stop:0.4 white,"
               " stop:0.5 %1, stop:1 %1); }"
               "QRadioButton { spacing: 8px; }")
        .arg(systemBlue().name());
}

void Theme::apply(QApplication& app)
{
    // The setters used here are static; the parameter makes the caller have an application object
    // first.
    Q_UNUSED(app);
    // The application takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
    // Layout sizes are in pixels; body text is 13 pixels high as everywhere in the views.
    QFont font = QApplication::font();
    // Family and weight stay those of the platform's default font; the size alone changes.
    font.setPixelSize(13);
    QApplication::setFont(font);
    Symbols::fontFamily(); // load the icon font before the first view paints
}

} // namespace orvanta
