/*
 * Supplies the drawing and key handling that the review modes share: capsules, fitted value texts,
 * a short-lived notice and the pane that shows a photo. Labels, notice and pane all measure with
 * capsuleSize() and draw with paintCapsule(), so those two must agree on padding, symbol size and
 * gap. The setters of the pane store what to show and request a repaint; paintEvent() does the
 * scaling, rounding and shadow and keeps the results until the image or its size in pixels
 * changes. The notice watches its parent's resizing to stay in place and hides itself by timer.
 */
#include "ui/review/review_widgets.h"

#include "ui/browse/badge_view.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/shapes.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {

// The space between symbol and text, used both for measuring and for painting.
constexpr qreal kSymbolGap = 5;

// The side of the square symbol, slightly less than the font's height, so that a symbol never
// makes a capsule taller: a height of 20 gives 19.
qreal symbolSize(const QFont& font)
{
    return QFontMetricsF(font).height() * 0.95;
}

} // namespace

// Rounding up keeps fractions of a pixel from cutting the text. For a text 50.3 wide in a font 20
// high, with a symbol and paddings of 16 and 9, the width is 50.3 + 19 + 5 + 32 = 106.3, so 107,
// and the height 38.
QSizeF capsuleSize(const CapsuleSpec& spec)
{
    const QFontMetricsF metrics(spec.font);
    qreal width = metrics.horizontalAdvance(spec.text);
    if (!spec.symbol.isEmpty())
        width += symbolSize(spec.font) + kSymbolGap;
    return {std::ceil(width + 2 * spec.paddingX), std::ceil(metrics.height() + 2 * spec.paddingY)};
}

// Draws into the given rectangle, which may be narrower than capsuleSize() asks for. Saving and
// restoring the painter lets callers draw several capsules in a row without the pen, brush or font
// of one reaching the next.
void paintCapsule(QPainter& painter, const QRectF& rect, const CapsuleSpec& spec)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(spec.fill);
    painter.drawPath(Shapes::capsule(rect));
    const QFontMetricsF metrics(spec.font);
    qreal x = rect.left() + spec.paddingX;
    if (!spec.symbol.isEmpty()) {
        const qreal side = symbolSize(spec.font);
        Symbols::paint(painter, QRectF(x, rect.center().y() - side / 2, side, side), spec.symbol,
                       spec.textColor, side);
        x += side + kSymbolGap;
    }
    painter.setFont(spec.font);
    painter.setPen(spec.textColor);
    // The text box runs to the right edge of the capsule, across the right padding, which leaves
    // the text some slack.
    painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, spec.text);
    painter.restore();
}

CapsuleLabel::CapsuleLabel(CapsuleSpec spec, QWidget* parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleLabel::setText(const QString& text)
{
    if (m_spec.text == text)
        return;
    m_spec.text = text;
    // The size policy is fixed, so the layout has to be told that the size hint changed; a repaint
    // alone would leave a longer text in the old width.
    updateGeometry();
    update();
}

QSize CapsuleLabel::sizeHint() const
{
    return capsuleSize(m_spec).toSize();
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The capsule keeps its own size and is centred vertically if the widget is taller: 24 in a
    // height of 30 starts at 3.
    const QSizeF size = capsuleSize(m_spec);
    paintCapsule(painter, QRectF(QPointF(0, (height() - size.height()) / 2), size), m_spec);
}

ValueLabel::ValueLabel(const QFont& font, const QColor& color, Fit fit, QWidget* parent)
    : QLabel(parent)
    , m_fit(fit)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFont(font);
    setColor(color);
    // The ignored horizontal policy keeps a long value from widening its column; refit() cuts the
    // text to the width the layout gives.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const int lines = fit == Fit::twoLines ? 2 : 1;
    // The height depends on the font and the fit alone, so the rows below do not jump when a value
    // changes. A line spacing of 17 gives 18 for one line and 35 for two.
    setFixedHeight(QFontMetrics(font).lineSpacing() * lines + 1);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ValueLabel::setValue(const QString& value)
{
    // The second test lets an unchanged value through while nothing is shown, as when the first
    // value is empty.
    if (m_value == value && !text().isEmpty())
        return;
    m_value = value;
    setToolTip(value.toHtmlEscaped());
    refit();
}

void ValueLabel::setColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

// A small fixed width instead of the text's own, so that a layout can narrow the label and leave
// the cutting to refit().
QSize ValueLabel::minimumSizeHint() const
{
    return {10, height()};
}

void ValueLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

// Works from the full m_value and never from the shown text, so characters that were cut come back
// when the label widens.
void ValueLabel::refit()
{
    const QFontMetrics metrics(font());
    // An empty contents area still counts as one pixel wide.
    const int width = std::max(1, contentsRect().width());
    // Cutting in the middle keeps both ends readable, such as the extension of a filename.
    if (m_fit == Fit::middle) {
        setText(metrics.elidedText(m_value, Qt::ElideMiddle, width));
        return;
    }
    if (metrics.horizontalAdvance(m_value) <= width) {
        setText(m_value);
        return;
    }
    // The first line takes as many characters as fit; the second the rest, cut at its end.
    qsizetype fits = 0;
    // The break can fall inside a word, which suits paths without spaces. If 25 characters are 10
    // wide each and the width is 100, the first line takes 10 and the other 15 go to the second
    // line, where they are cut with an ellipsis.
    while (fits < m_value.size() && metrics.horizontalAdvance(m_value.left(fits + 1)) <= width)
        ++fits;
    // Even a width too small for one character puts one on the first line.
    fits = std::max<qsizetype>(fits, 1);
    setText(m_value.left(fits) + u'\n' +
            metrics.elidedText(m_value.mid(fits), Qt::ElideRight, width));
}

// `radius` is in logical units, while the image size is in device pixels: 800 × 600 at a ratio of
// 2 is clipped as 400 × 300. The result keeps the size and ratio of the input, with transparent
// corners.
QImage roundedImage(const QImage& image, qreal radius)
{
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.setDevicePixelRatio(image.devicePixelRatio());
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    painter.setClipPath(Shapes::continuousRoundedRect(QRectF(QPointF(), logical), radius));
    painter.drawImage(QPointF(), image);
    return rounded;
}

// The result is larger than `size` by `spread` on all four sides, so it has to be drawn that much
// further up and left than the shape it lies under.
QImage shadowImage(QSizeF size, qreal radius, qreal opacity, qreal spread, qreal dpr)
{
    const QSizeF whole = size + QSizeF(2 * spread, 2 * spread);
    // A size of zero would give a null image, which cannot be painted on.
    QImage shadow((whole * dpr).toSize().expandedTo(QSize(1, 1)),
                  QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF base(QPointF(spread, spread), size);
    const int layers = 4;
    // Stacked layers imitate a blur. With a spread of 8 they reach 4, 3, 2 and 1 beyond the shape,
    // so the edge fades outward. At an opacity of 0.2 each adds 0.05, which builds up to about
    // 0.19 where all four overlap.
    for (int i = layers; i >= 1; --i) {
        const qreal grow = spread * i / layers;
        painter.setBrush(black(opacity / layers));
        painter.drawPath(Shapes::continuousRoundedRect(
            base.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), radius + grow / 2));
    }
    return shadow;
}

QWidget* reviewDivider(QWidget* parent, Qt::Orientation orientation)
{
    auto* line = new QWidget(parent);
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, white(0.1));
    line->setPalette(palette);
    return line;
}

// The keypad flag is ignored because number pad keys carry it, and on macOS the arrow keys do too.
// Shift, Control and the others make the key not plain.
bool isPlainKey(const QKeyEvent* event)
{
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the key
// arrive as an ordinary key press, so the review gets it instead of a menu or button shortcut. The
// type is tested first because the cast is valid for key events alone.
bool claimReviewKey(QEvent* event, std::initializer_list<int> keys)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isPlainKey(key) || std::find(keys.begin(), keys.end(), key->key()) == keys.end())
        return false;
    key->accept();
    return true;
}

ReviewNotice::ReviewNotice(QWidget* parent)
    : QWidget(parent)
    , m_spec{QString(),
             QString(),
             TextStyles::font(TextStyle::callout, QFont::Medium),
             QColor(40, 40, 44, 235),
             16,
             9,
             Qt::white}
    , m_timer(new QTimer(this))
{
    // Clicks go through the notice to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Notice"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kShownMs);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    // The parent must not be null: its resize events are what keeps the notice in place.
    parent->installEventFilter(this);
    hide();
}

// The text and symbol are stored before place(), which measures them. Starting the timer again
// while it runs gives a second message its full time, and update() is needed because show() does
// nothing for a notice already visible.
void ReviewNotice::showMessage(const QString& text, const QString& symbol)
{
    m_spec.text = text;
    m_spec.symbol = symbol;
    setAccessibleDescription(text);
    place();
    show();
    raise();
    update();
    m_timer->start();
}

QSize ReviewNotice::sizeHint() const
{
    return capsuleSize(m_spec).toSize();
}

// Centred near the bottom: a notice of 200 × 38 in a host of 800 × 600 lands at 300, 534. In a
// narrow host it is held to the host's width less 16, and in a low one it stops at the top edge.
void ReviewNotice::place()
{
    const QWidget* host = parentWidget();
    const QSize size = sizeHint().boundedTo(QSize(std::max(1, host->width() - 16), 200));
    setGeometry((host->width() - size.width()) / 2,
                std::max(0, host->height() - size.height() - 28), size.width(), size.height());
}

bool ReviewNotice::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden notice can be left where it is, since showMessage() places it anew. The event is
    // passed on, so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void ReviewNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCapsule(painter, QRectF(rect()), m_spec);
}

ReviewImagePane::ReviewImagePane(Style style, QWidget* parent)
    : QWidget(parent)
    , m_style(std::move(style))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ActivitySpinner(m_style.loadingText, 32, this);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The explicit minimum overrides the one that the spinner's layout would ask for, so the pane
    // can shrink freely.
    setMinimumSize(1, 1);
}

// A null image brings the spinner back. Clearing m_scaledFor matters when the next image fits to
// the same size: paintEvent() would otherwise skip the scaling and have an empty m_scaled to draw.
void ReviewImagePane::setImage(const QImage& image)
{
    m_image = image;
    m_scaled = {};
    m_scaledFor = {};
    m_spinner->setVisible(m_image.isNull());
    update();
}

void ReviewImagePane::clearImage()
{
    setImage({});
}

void ReviewImagePane::setMarkedTint(bool on)
{
    if (m_markedTint == on)
        return;
    m_markedTint = on;
    update();
}

// An empty optional removes the label. The same holds for the three other label setters.
void ReviewImagePane::setTopLeftLabel(std::optional<CapsuleSpec> spec)
{
    m_topLeft = std::move(spec);
    update();
}

void ReviewImagePane::setTopRightLabel(std::optional<CapsuleSpec> spec)
{
    m_topRight = std::move(spec);
    update();
}

void ReviewImagePane::setBottomRightLabel(std::optional<CapsuleSpec> spec)
{
    m_bottomRight = std::move(spec);
    update();
}

void ReviewImagePane::setBottomCenterLabel(std::optional<CapsuleSpec> spec)
{
    m_bottomCenter = std::move(spec);
    update();
}

void ReviewImagePane::setBestShotBadge(bool on)
{
    if (m_bestShotBadge == on)
        return;
    m_bestShotBadge = on;
    update();
}

void ReviewImagePane::setKeyRing(bool on)
{
    if (m_keyRing == on)
        return;
    m_keyRing = on;
    update();
}

QSize ReviewImagePane::maxImageSize(QSize area, int insetWidth, int insetHeight)
{
    return {std::max(1, area.width() - insetWidth), std::max(1, area.height() - insetHeight)};
}

// The insets limit the size but do not shift the centre. An image of 4000 × 3000 in an area of
// 1000 × 800 with insets of 40 is bound to 960 × 760, becomes 960 × 720 and sits at 20, 40. Small
// images are enlarged in the same way.
QRectF ReviewImagePane::fittedRect(QSize image, QSize area, int insetWidth, int insetHeight)
{
    if (image.isEmpty())
        return {};
    const QSize bound = maxImageSize(area, insetWidth, insetHeight);
    const QSizeF fitted = QSizeF(image).scaled(QSizeF(bound), Qt::KeepAspectRatio);
    return {(area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2,
            fitted.width(), fitted.height()};
}

void ReviewImagePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_image.isNull()) {
        const QRectF target =
            fittedRect(m_image.size(), size(), m_style.insetWidth, m_style.insetHeight);
        const qreal dpr = devicePixelRatioF();
        const QSize pixels = (target.size() * dpr).toSize().expandedTo(QSize(1, 1));
        // Smooth scaling is costly, so it is repeated just when the target's pixel size changes,
        // which also happens on a screen with another pixel ratio.
        if (m_scaledFor != pixels) {
            // `pixels` already has the right proportions; keeping the ratio again could lose a
            // pixel to rounding.
            QImage scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(dpr);
            m_scaled = roundedImage(scaled, 4);
            m_shadow =
                shadowImage(target.size(), 4, m_style.shadowOpacity, m_style.shadowRadius, dpr);
            m_scaledFor = pixels;
        }
        // Moving back by the shadow radius cancels the margin of shadowImage(); the extra 2 lowers
        // the shadow slightly.
        painter.drawImage(
            target.topLeft() + QPointF(-m_style.shadowRadius, 2 - m_style.shadowRadius), m_shadow);
        painter.drawImage(target.topLeft(), m_scaled);
    }
    // The tint covers the whole pane, photo included, but comes before the labels so that their
    // colours stay unchanged.
    if (m_markedTint)
        painter.fillRect(rect(), withOpacity(Theme::systemRed(), 0.08));
    if (m_bestShotBadge)
        BadgeView::paint(painter, QRectF(12, 12, 22, 22), BadgeView::BadgeType::bestShot);
    if (m_topLeft)
        paintCapsule(painter, QRectF(QPointF(20, 20), capsuleSize(*m_topLeft)), *m_topLeft);
    if (m_topRight) {
        const QSizeF size = capsuleSize(*m_topRight);
        paintCapsule(painter, QRectF(QPointF(width() - 20 - size.width(), 20), size), *m_topRight);
    }
    if (m_bottomCenter) {
        const QSizeF size = capsuleSize(*m_bottomCenter);
        paintCapsule(
            painter,
            QRectF(QPointF((width() - size.width()) / 2, height() - 12 - size.height()), size),
            *m_bottomCenter);
    }
    if (m_bottomRight) {
        const QSizeF size = capsuleSize(*m_bottomRight);
        paintCapsule(
            painter,
            QRectF(QPointF(width() - 20 - size.width(), height() - 20 - size.height()), size),
            *m_bottomRight);
    }
    // Drawn last, above everything else. The pen of 3 reaches 1.5 to both sides of its line, so
    // the inset of 3 keeps the ring whole inside the pane.
    if (m_keyRing) {
        painter.setPen(QPen(Theme::systemBlue(), 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 6, 6);
    }
}

void ReviewImagePane::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged out of the pane before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace orvanta
