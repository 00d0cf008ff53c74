/*
 * Covers its parent while the state reports a scan or a session restore, and lets the user ask for
 * cancellation. Signals from AppState drive it: the two busy flags decide whether it shows, the
 * phase and counts refill the card, and the current screen sets the accent colour. The texts are
 * computed from the state on every refresh, and nothing is cached beyond the widgets. Cancel only
 * emits cancelRequested(); the layer stays until both flags are off.
 */
#include "ui/shell/busy_overlay.h"

#include "ui/kit/arc_spinner.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/animations.h"
#include "ui/kit/shapes.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvanta {

namespace {

// The card itself: a dark rounded rectangle outlined in faint white.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        p.fillPath(Shapes::continuousRoundedRect(box, 20), rgb(0.15, 0.13, 0.22, 0.97));
        p.setPen(QPen(white(0.16), 1));
        p.drawPath(Shapes::insetContinuousRoundedRect(box, 20, 0.5));
    }
};

} // namespace

BusyOverlay::BusyOverlay(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_card(new Card(this))
    , m_spinner(new ArcSpinner(36, m_card))
    , m_phase(
          new TextLabel(QString(), TextStyles::systemFont(16, QFont::DemiBold), Qt::white, m_card))
    , m_bar(new QProgressBar(m_card))
    , m_count(new TextLabel(QString(), TextStyles::systemFont(13), white(0.6), m_card))
    , m_cancel(new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::regular, m_card))
{
    setObjectName(QStringLiteral("busyOverlay"));
    // Keeps mouse events from travelling on to the parent widget. Those that the card's labels
    // ignore still bubble up to this layer and end here.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    m_card->setFixedWidth(300);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_phase->setAlignment(Qt::AlignCenter);
    m_phase->setWordWrap(true);
    column->addWidget(m_phase);
    m_bar->setFixedWidth(220);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    m_count->setAlignment(Qt::AlignCenter);
    column->addWidget(m_count);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    connect(m_cancel, &QAbstractButton::clicked, this, &BusyOverlay::cancelRequested);

    // The filter follows the parent's size and is installed only once. Moving the overlay to
    // another parent would leave it without resize tracking.
    if (parent)
        parent->installEventFilter(this);
    // Looping over signals in a braced list needs them all to have the same pointer type; a signal
    // with other parameters needs its own connection.
    for (auto signal : {&AppState::isScanningChanged, &AppState::isRestoringSessionChanged})
        connect(&appState, signal, this, &BusyOverlay::refreshShown);
    for (auto signal : {&AppState::scanPhaseChanged, &AppState::scanDiscoveredCountChanged,
                        &AppState::scanLoadedCountChanged})
        connect(&appState, signal, this, &BusyOverlay::refreshTexts);
    connect(&appState, &AppState::currentScreenChanged, this, &BusyOverlay::applyAccent);
    applyAccent();
    // Picks up work that was already running at construction. When idle, the explicit hide() also
    // keeps the overlay from appearing together with its parent.
    refreshShown();
}

QString BusyOverlay::scanProgressText(int loaded, int discovered, bool restoring)
{
    const QLocale locale;
    return locale.toString(loaded) + QStringLiteral(" of ") + locale.toString(discovered) +
           (restoring ? QStringLiteral(" saved items restored")
                      : QStringLiteral(" photos scanned"));
}

QString BusyOverlay::phaseText() const
{
    return m_appState.scanPhase().isEmpty() ? QStringLiteral("Discovering files…")
                                            : m_appState.scanPhase();
}

bool BusyOverlay::showsProgressBar() const
{
    // With 0 discovered there is no total to measure against, and at 40 of 40 nothing is left to
    // show, so both hide the bar; 12 of 40 shows it.
    return m_appState.scanDiscoveredCount() > 0 &&
           m_appState.scanLoadedCount() < m_appState.scanDiscoveredCount();
}

QString BusyOverlay::countText() const
{
    const int loaded = m_appState.scanLoadedCount();
    const int discovered = m_appState.scanDiscoveredCount();
    // With 40 discovered, 0 loaded gives "0 of 40 photos scanned" and 40 loaded gives "40 photos".
    // Before anything is found or loaded the line is empty, and refreshTexts() hides its label.
    if (showsProgressBar())
        return scanProgressText(loaded, discovered, m_appState.isRestoringSession());
    if (loaded >= 1)
        return QLocale().toString(loaded) + QStringLiteral(" photos");
    return QString();
}

void BusyOverlay::applyAccent()
{
    const QColor accent = Theme::accentColor(m_appState.currentScreen());
    m_spinner->setColor(accent);
    // A copy of the bar's palette is changed and set again, so its other colours stay as they
    // were.
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::Base, white(0.12));
    m_bar->setPalette(palette);
}

void BusyOverlay::refreshShown()
{
    // Either flag is enough, so the layer stays up when one kind of work ends while the other
    // still runs.
    const bool busy = m_appState.isScanning() || m_appState.isRestoringSession();
    if (busy) {
        // Filled in before show(), so the card does not appear with the texts of the previous run.
        refreshTexts();
        if (parentWidget())
            setGeometry(parentWidget()->rect());
        // Siblings created after the overlay would otherwise lie above it.
        raise();
        show();
        // Takes the keyboard away from the content beneath, which could otherwise still be
        // operated by keys.
        setFocus();
    } else {
        hide();
    }
}

void BusyOverlay::refreshTexts()
{
    // Skips the work while hidden and idle. Visibility alone is not enough, because refreshShown()
    // calls this just before showing the layer.
    if (!isVisible() && !(m_appState.isScanning() || m_appState.isRestoringSession()))
        return;
    m_phase->setText(phaseText());
    const bool bar = showsProgressBar();
    m_bar->setVisible(bar);
    if (bar) {
        // The range is set before the value, since QProgressBar ignores a value outside its
        // current range.
        m_bar->setRange(0, m_appState.scanDiscoveredCount());
        m_bar->setValue(m_appState.scanLoadedCount());
    }
    const QString count = countText();
    m_count->setText(count);
    m_count->setVisible(!count.isEmpty());
    // Only a change of the card's size moves it; a new count repaints just its own text.
    const QRect card = cardRect();
    if (card != m_card->geometry())
        m_card->setGeometry(card);
}

QRect BusyOverlay::cardRect() const
{
    // The height comes from the card's layout, which leaves out hidden children, so the card
    // shrinks when the bar or count line is hidden.
    const QSize size = m_card->sizeHint().expandedTo(QSize(300, 0));
    // The width is always 300 and the card is centred: in a layer of 1000 × 700 with a card 260
    // high, it sits at (350, 220).
    return QRect(QPoint((width() - 300) / 2, (height() - size.height()) / 2),
                 QSize(300, size.height()));
}

void BusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), black(0.5));
    // The card's soft shadow, painted here rather than by a graphics effect, which would render
    // the whole card again for every new count.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(m_card->geometry()).translated(0, 8);
    constexpr int kSteps = 9;
    // Nine faint fills are stacked from the widest, 18 pixels beyond the card, to the narrowest, 2
    // pixels beyond it. They overlap most near the card, where about 0.25 of black builds up, and
    // fade to a single layer of about 0.03 at the rim. The corner radius grows with the spread, so
    // the curves stay parallel.
    for (int i = kSteps; i >= 1; --i) {
        const qreal spread = i * 2.0;
        p.fillPath(Shapes::continuousRoundedRect(card.adjusted(-spread, -spread, spread, spread),
                                                 20 + spread),
                   black(0.28 / kSteps));
    }
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // Recentred after the layer has its new size, because cardRect() reads width() and
        // height().
        m_card->setGeometry(cardRect());
    }
    // The event is only observed; the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Every click and scroll on the layer stops here, so nothing beneath can be used.
void BusyOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}
void BusyOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
void BusyOverlay::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace orvanta
