/*
 * Builds the two cards of the Smart Cleanup screen for before and during an analysis, and the
 * clickable card of a result category. The first two lay their widgets out in a column that
 * cardAround wraps in a centred glass card; they report clicks as signals and show what refresh
 * gives them. The start card also writes the slider's level to the state and reads it back. The
 * category card has no child widgets: it paints itself, so heightForWidth must add up the same
 * parts, in the same fonts, that paintEvent draws.
 */
#include "ui/cleanup/smart_cleanup_cards.h"

#include "state/app_state.h"
#include "ui/cleanup/cleanup_category_style.h"
#include "ui/kit/action_button.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulsing_orb.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta {

namespace {

QColor accent()
{
    return Theme::accentColor(Screen::smartCleanup);
}

// A glass card of corner radius 20 holding `content`, centred and at most 460 wide.
GlassCard* cardAround(QWidget* owner, QLayout* content)
{
    auto* card = new GlassCard({20, 0}, owner);
    card->setMaximumWidth(460);
    // The content's widgets were created without a parent; joining the card's layout gives them
    // one, and with it an owner that deletes them.
    card->contentLayout()->addLayout(content);
    auto* row = new QHBoxLayout;
    // A stretch of 100 against 1 on each side gives the card nearly all the width until it reaches
    // 460. Beyond that the two side stretches share the rest equally and keep it centred.
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    // This column becomes the owner's own layout, so cardAround can run only once per owner, on a
    // widget that has no layout yet.
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return card;
}

// A long text wraps onto more lines instead of widening the card. A maxWidth of 0 sets no cap.
TextLabel* centred(TextLabel* label, int maxWidth = 0)
{
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    if (maxWidth > 0)
        label->setMaximumWidth(maxWidth);
    return label;
}

} // namespace

// The threshold text is empty and the slider stands at 0 until the first refresh, so refresh must
// run before the card is shown.
SmartCleanupStartCard::SmartCleanupStartCard(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_threshold(
          new TextLabel({}, TextStyles::font(TextStyle::subheadline, QFont::DemiBold), accent()))
    , m_slider(new QSlider(Qt::Horizontal))
    , m_start(new ActionButton(QStringLiteral("Start Analysis"),
                               ActionButton::Style::borderedProminent,
                               ActionButton::ControlSize::large))
{
    setObjectName(QStringLiteral("smartCleanupStartCard"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(20);
    column->addWidget(new SymbolView(QStringLiteral("wand.and.stars"), 56, accent()), 0,
                      Qt::AlignHCenter);
    column->addWidget(centred(new TextLabel(QStringLiteral("Smart Cleanup"),
                                            TextStyles::font(TextStyle::largeTitle, QFont::Bold),
                                            Theme::textPrimary())));
    column->addWidget(centred(
        new TextLabel(QStringLiteral("Analyze your library to find duplicates, blurry photos, old "
                                     "screenshots, and more."),
                      TextStyles::font(TextStyle::body), Theme::textSecondary()),
        400));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(255,255,255,40);"));
    column->addWidget(divider);

    auto* threshold = new QVBoxLayout;
    threshold->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(new TextLabel(QStringLiteral("Similar Photos Threshold"),
                                 TextStyles::font(TextStyle::subheadline), Theme::textPrimary()));
    top->addStretch(1);
    QFont digits = m_threshold->font();
    digits.setStyleHint(QFont::Monospace);
    m_threshold->setFont(digits);
    m_threshold->setObjectName(QStringLiteral("thresholdValue"));
    top->addWidget(m_threshold);
    threshold->addLayout(top);
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    // QSlider's default page step is 10; with 1, Page Up and Page Down move a single level, as the
    // arrow keys do.
    m_slider->setPageStep(1);
    m_slider->setObjectName(QStringLiteral("thresholdSlider"));
    threshold->addWidget(m_slider);
    threshold->addWidget(centred(
        new TextLabel(QStringLiteral("Higher = stricter. Only photos above this threshold are "
                                     "auto-marked during Smart Cleanup."),
                      TextStyles::font(TextStyle::caption), Theme::textSecondary())));
    auto* thresholdBox = new QWidget;
    thresholdBox->setFixedWidth(360);
    thresholdBox->setLayout(threshold);
    column->addWidget(thresholdBox, 0, Qt::AlignHCenter);

    m_start->setSymbol(QStringLiteral("play.fill"));
    m_start->setFocusPolicy(Qt::NoFocus);
    m_start->setTint(accent());
    m_start->setObjectName(QStringLiteral("startAnalysisButton"));
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    cardAround(this, column);

    // A moved slider goes straight to the state as a whole number. The state's change signal makes
    // SmartCleanupView refresh this card, which updates the threshold text, and the round trip
    // ends there because refresh sets the slider with its signals blocked.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_appState.setSmartCleanupSimilarMatchingLevel(value); });
    connect(m_start, &QAbstractButton::clicked, this, &SmartCleanupStartCard::startRequested);
}

void SmartCleanupStartCard::refresh(const QString& thresholdText)
{
    m_threshold->setText(thresholdText);
    // Without the blocker, showing a level would also change it: 92.6 puts the slider at 93, and
    // valueChanged would write 93 back to the state. The block lasts until the function returns.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(int(std::lround(m_appState.smartCleanupSimilarMatchingLevel())));
}

QColor SmartCleanupAnalysingCard::color()
{
    return rgb(0.8, 0.3, 0.7);
}

SmartCleanupAnalysingCard::SmartCleanupAnalysingCard(QWidget* parent)
    : QWidget(parent)
    , m_ring(new ProgressRing(0, 10, 120, true, white(0.12), color()))
    , m_phase(new TextLabel({}, TextStyles::font(TextStyle::title3), Theme::textSecondary()))
    , m_percent(new TextLabel({}, TextStyles::font(TextStyle::caption), Theme::textTertiary()))
    , m_cancel(new ActionButton(QStringLiteral("Cancel Analysis"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::large))
{
    setObjectName(QStringLiteral("smartCleanupAnalysingCard"));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(24);
    // The ring drawn over the orb.
    auto* orbBox = new QWidget;
    orbBox->setFixedSize(160, 160);
    auto* stack = new QStackedLayout(orbBox);
    // StackAll keeps both layers visible with the current one on top. The first widget added
    // becomes the current one, so the ring's holder must be added before the orb.
    stack->setStackingMode(QStackedLayout::StackAll);
    // The stacked layout gives each layer the full 160 by 160 box, so the ring needs a holder of
    // its own to centre it there.
    auto* ringHolder = new QWidget;
    auto* ringRow = new QVBoxLayout(ringHolder);
    ringRow->setContentsMargins(0, 0, 0, 0);
    ringRow->addWidget(m_ring, 0, Qt::AlignCenter);
    stack->addWidget(ringHolder);
    stack->addWidget(new PulsingOrb(color(), 160));
    column->addWidget(orbBox, 0, Qt::AlignHCenter);
    m_phase->setObjectName(QStringLiteral("analysisPhase"));
    m_percent->setObjectName(QStringLiteral("analysisPercent"));
    column->addWidget(centred(m_phase));
    column->addWidget(centred(m_percent));
    m_cancel->setObjectName(QStringLiteral("cancelAnalysisButton"));
    m_cancel->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    cardAround(this, column);
    // The card changes nothing itself: SmartCleanupView passes the request to the controller, and
    // the page changes once the analysis reports that it has stopped.
    connect(m_cancel, &QAbstractButton::clicked, this, &SmartCleanupAnalysingCard::cancelRequested);
}

// The ring takes progress as a fraction, the value that SmartCleanupContent::make multiplies by
// 100 for the percent text.
void SmartCleanupAnalysingCard::refresh(double progress, const QString& phase,
                                        const QString& percent)
{
    m_ring->setProgress(progress);
    m_phase->setText(phase);
    m_percent->setText(percent);
}

namespace {

// heightForWidth sums these distances and paintEvent steps through them. A gap added to one must
// be added to the other, or the description is cut off or leaves a blank strip below it.
constexpr int kCardPadding = 16;
constexpr int kTileSide = 40;
constexpr int kCardSpacing = 12;
// The size line sits a little closer under the title.
constexpr int kTitleToSize = 4;

// This font and the two below serve both measuring and painting, so the measured height holds for
// the text as drawn.
QFont titleFont()
{
    return TextStyles::font(TextStyle::headline);
}

QFont sizeFont()
{
    return TextStyles::font(TextStyle::subheadline);
}

QFont descriptionFont()
{
    return TextStyles::font(TextStyle::caption);
}

// The description's box at a text width of `width`: every word shown, wrapped.
QRectF descriptionBox(const QString& text, qreal width)
{
    // The height of 10'000 is only room to lay the text out in. The result covers just the wrapped
    // lines, so it grows taller as the width shrinks.
    return QFontMetricsF(descriptionFont())
        .boundingRect(QRectF(0, 0, width, 10'000), Qt::AlignLeft | Qt::TextWordWrap, text);
}

} // namespace

// Count and size arrive as finished texts and have no setters; SmartCleanupResultView makes new
// cards when they change.
CleanupCategoryCard::CleanupCategoryCard(CleanupCategory category, QString count, QString size,
                                         QWidget* parent)
    : QAbstractButton(parent)
    , m_category(category)
    , m_count(std::move(count))
    , m_size(std::move(size))
{
    const CleanupCategoryStyle style = CleanupCategoryStyle::of(category);
    // paintEvent takes the title from the style, not from the button's text, so changing the text
    // alone leaves the drawn title as it was.
    setText(style.title);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(200);
    setMaximumWidth(280);
    // As tall as its whole description needs at the width it gets.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize CleanupCategoryCard::sizeHint() const
{
    // 240 is midway between the narrowest width, 200, and the widest, 280.
    return QSize(240, heightForWidth(240));
}

QSize CleanupCategoryCard::minimumSizeHint() const
{
    // The narrowest width is paired with the height at the widest, where the description wraps
    // into the fewest lines. That makes it a lower bound at every allowed width; the height at 200
    // would force wide cards to be taller than their text.
    return QSize(200, heightForWidth(280));
}

bool CleanupCategoryCard::hasHeightForWidth() const
{
    return true;
}

int CleanupCategoryCard::heightForWidth(int width) const
{
    // At a width of 240 the description gets 208. The fixed parts come to 16 + 40 + 12 + 4 + 12 +
    // 16 = 100, and the title line, the size line and the wrapped description are added to that.
    const qreal inner = width - 2 * kCardPadding;
    const qreal height =
        kCardPadding + kTileSide + kCardSpacing + QFontMetricsF(titleFont()).lineSpacing() +
        kTitleToSize + QFontMetricsF(sizeFont()).lineSpacing() + kCardSpacing +
        descriptionBox(CleanupCategoryStyle::of(m_category).description, inner).height() +
        kCardPadding;
    // Rounded up, so that a fraction of a pixel does not cut into the last line.
    return int(std::ceil(height));
}

void CleanupCategoryCard::enterEvent(QEnterEvent*)
{
    // The flag only picks the strength of the fill in paintEvent, 0.1 instead of 0.07, so a
    // repaint is enough and no layout is needed.
    m_hovered = true;
    update();
}

void CleanupCategoryCard::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void CleanupCategoryCard::paintEvent(QPaintEvent*)
{
    const CleanupCategoryStyle style = CleanupCategoryStyle::of(m_category);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side: the outline is 1 wide and centred on its path, so it would
    // otherwise be half cut off at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 12, 12);
    p.fillPath(shape, white(m_hovered ? 0.1 : 0.07));
    p.setPen(QPen(withOpacity(style.color, 0.3), 1));
    p.drawPath(shape);

    const QRectF inner =
        QRectF(rect()).adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    // Icon tile and count.
    const QRectF tile(inner.left(), inner.top(), kTileSide, kTileSide);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 8, 8);
    p.fillPath(tileShape, withOpacity(style.color, 0.15));
    Symbols::paint(p, tile, style.symbol, style.color, 18);
    p.setPen(Theme::textPrimary());
    p.setFont(TextStyles::systemFont(28, QFont::Bold));
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), kTileSide),
               Qt::AlignRight | Qt::AlignVCenter, m_count);
    // Title, size and the whole description, each below the other.
    qreal y = inner.top() + kTileSide + kCardSpacing;
    // Draws one line at y and then moves y down by the same lineSpacing that heightForWidth
    // counts. The first line starts at 16 + 40 + 12 = 68 from the top, and each later call
    // continues below the one before.
    const auto line = [&](const QString& text, const QFont& font, const QColor& color) {
        p.setFont(font);
        p.setPen(color);
        const QFontMetricsF metrics(font);
        p.drawText(QRectF(inner.left(), y, inner.width(), metrics.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignTop, text);
        y += metrics.lineSpacing();
    };
    line(style.title, titleFont(), Theme::textPrimary());
    y += kTitleToSize;
    line(m_size, sizeFont(), Theme::textSecondary());
    y += kCardSpacing;
    p.setFont(descriptionFont());
    p.setPen(Theme::textTertiary());
    // The description gets all the height left above the bottom padding, plus 1 of slack against
    // rounding.
    p.drawText(QRectF(inner.left(), y, inner.width(), inner.bottom() - y + 1),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, style.description);
}

} // namespace orvanta
