/*
 * Turns the wizard's newest scan report into texts, counters and a bar fraction, and shows them in
 * widgets that are built once and then reused. The static display() does the conversion without
 * touching a widget. refresh() runs it at construction and on each scanProgressChanged signal, and
 * writes to the widgets only when the outcome differs from what is on screen. The bar draws itself
 * from a fraction that setFraction() holds between 0 and 1. Cancelling leaves through the callback
 * handed to the constructor.
 */
#include "ui/organizer/scan_progress_view.h"

#include "ui/kit/action_button.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/orb_spinner.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {
constexpr int kLineWidth = 400;
// Equals the largest number of counters display() returns: discovered, processed and duplicates.
// refresh() looks no further than this, so a fourth counter stays out of sight until this value
// grows with it.
constexpr int kCounterSlots = 3;
} // namespace

ScanProgressView::Display ScanProgressView::display(const std::optional<ScanProgress>& progress)
{
    Display shown;
    // Before the first report only the title is set; the empty counters, file line and fraction
    // make refresh() hide those widgets.
    if (!progress) {
        shown.title = QStringLiteral("Preparing scan...");
        return shown;
    }
    shown.title = toRaw(progress->phase);
    shown.counters = {{QString::number(progress->filesDiscovered), QStringLiteral("Discovered")},
                      {QString::number(progress->filesProcessed), QStringLiteral("Processed")}};
    // A count of zero adds no entry, so the row has two counters until the first duplicate turns
    // up.
    if (progress->duplicatesFound >= 1)
        shown.counters.append(
            {QString::number(progress->duplicatesFound), QStringLiteral("Duplicates")});
    shown.fileLine = progress->currentFile;
    // Without discovered files the fraction stays unset, which avoids a division by zero and hides
    // the bar. With 50 of 200 files processed it is 0.25.
    if (progress->filesDiscovered >= 1)
        shown.fraction = double(progress->filesProcessed) / double(progress->filesDiscovered);
    return shown;
}

ScanProgressView::ScanProgressView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                                   const QColor& themeColor, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("scanProgress"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    outer->addStretch(1);

    auto* card = new GlassCard(GlassCardModifier{20, 32}, this);
    card->setMaximumWidth(480);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(24);
    column->setAlignment(Qt::AlignHCenter);

    m_badge = new OrbSpinner(themeColor, 140, card);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);

    m_title = new TextLabel({}, TextStyles::font(TextStyle::title3), Theme::textSecondary(), card);
    m_title->setObjectName(QStringLiteral("phase"));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    m_counterRow = new QWidget(card);
    auto* counters = new QHBoxLayout(m_counterRow);
    counters->setContentsMargins(0, 0, 0, 0);
    counters->setSpacing(24);
    QFont valueFont = TextStyles::systemFont(20, QFont::DemiBold);
    // All slots are made up front and the three lists grow in step, so one index names the same
    // counter in each of them.
    for (int i = 0; i < kCounterSlots; ++i) {
        auto* item = new QWidget(m_counterRow);
        auto* itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(2);
        auto* value = new TextLabel({}, valueFont, Theme::textPrimary(), item);
        value->setAlignment(Qt::AlignHCenter);
        auto* label = new TextLabel({}, TextStyles::systemFont(11), Theme::textSecondary(), item);
        label->setAlignment(Qt::AlignHCenter);
        itemColumn->addWidget(value, 0, Qt::AlignHCenter);
        itemColumn->addWidget(label, 0, Qt::AlignHCenter);
        counters->addWidget(item);
        m_counterItems.append(item);
        m_counterValues.append(value);
        m_counterLabels.append(label);
    }
    column->addWidget(m_counterRow, 0, Qt::AlignHCenter);

    m_fileLine =
        new ElidedLabel({}, monospacedFont(11), Theme::textTertiary(), Qt::ElideMiddle, card);
    m_fileLine->setObjectName(QStringLiteral("currentFile"));
    m_fileLine->setMaximumWidth(kLineWidth);
    column->addWidget(m_fileLine, 0, Qt::AlignHCenter);

    m_bar = new LinearProgressBar(themeColor, card);
    m_bar->setMaximumWidth(kLineWidth);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_bar);

    m_cancel = new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::large, card);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_callbacks.onCancel)
            m_callbacks.onCancel();
    });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);

    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    // Connected once all widgets exist, because refresh() writes to every label and the bar.
    connect(&state, &OrganizeWizardState::scanProgressChanged, this, &ScanProgressView::refresh);
    m_shown.title = QStringLiteral("-"); // differs from every display, so the first refresh draws
    refresh();
}

void ScanProgressView::refresh()
{
    Display next = display(m_state.scanProgress());
    if (next == m_shown)
        return;
    m_shown = std::move(next);
    // Only the labels change; the layout stays.
    m_title->setText(m_shown.title);
    m_counterRow->setVisible(!m_shown.counters.isEmpty());
    for (int i = 0; i < kCounterSlots; ++i) {
        // With two counters, slots 0 and 1 show and slot 2 hides. A hidden slot keeps its old
        // text, which is overwritten before it is used again.
        const bool shown = i < m_shown.counters.size();
        m_counterItems.at(i)->setVisible(shown);
        if (shown) {
            m_counterValues.at(i)->setText(m_shown.counters.at(i).value);
            m_counterLabels.at(i)->setText(m_shown.counters.at(i).label);
        }
    }
    m_fileLine->setVisible(!m_shown.fileLine.isEmpty());
    m_fileLine->setText(m_shown.fileLine);
    m_bar->setVisible(m_shown.fraction.has_value());
    // An unset fraction empties the hidden bar, so it does not come back with an earlier scan's
    // fill.
    m_bar->setFraction(m_shown.fraction.value_or(0));
}

// ---- LinearProgressBar ----

LinearProgressBar::LinearProgressBar(const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setFixedHeight(6);
}

void LinearProgressBar::setFraction(double fraction)
{
    // A report with more files processed than discovered, such as 12 of 10, gives 1.2 and is drawn
    // as a full bar.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

void LinearProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    painter.fillPath(path, white(0.12));
    if (m_fraction <= 0)
        return;
    QPainterPath done;
    // The done part starts at the track's left edge and scales with its width: a fraction of 0.25
    // on a track 400 wide fills 100.
    done.addRoundedRect(
        QRectF(track.left(), track.top(), track.width() * m_fraction, track.height()), radius,
        radius);
    painter.fillPath(done, m_tint);
}

} // namespace orvanta
