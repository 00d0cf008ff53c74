/*
 * Shows a running comparison as a card kept in step with AppState. The constructor builds the
 * widgets once and connects five AppState signals to a single refresh, which reads the current
 * values again instead of taking them from the signal. Texts come from the results helpers, so the
 * view does no formatting of its own beyond the ETA prefix. Control flows back through the cancel
 * button, which asks AppState to stop the comparison.
 */
#include "ui/review/results_progress_view.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/glass_card.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/results_presentation.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

ResultsProgressView::ResultsProgressView(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new GlassCard(GlassCardModifier{20, 0}, this);
    card->setMaximumWidth(460);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();

    auto* column = card->contentLayout();
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(24);

    m_ring =
        new ProgressRing(0, 10, 120, true, white(0.12), palette().color(QPalette::Highlight), card);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    m_phase =
        new TextLabel(QString(), TextStyles::font(TextStyle::headline), Theme::textPrimary(), card);
    m_detail = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                             Theme::textSecondary(), card);
    m_eta = new TextLabel(QString(), TextStyles::font(TextStyle::subheadline),
                          Theme::textSecondary(), card);
    for (TextLabel* label : {m_phase, m_detail, m_eta}) {
        label->setAlignment(Qt::AlignHCenter);
        lines->addWidget(label, 0, Qt::AlignHCenter);
    }
    column->addLayout(lines);

    m_bar = new QProgressBar(card);
    // The bar counts in thousandths because QProgressBar holds whole numbers; refresh scales its
    // fraction by the same 1000, so the two must change together.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setMaximumWidth(300);
    m_bar->setMinimumWidth(300);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);

    m_cancel = new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::large, card);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    connect(m_cancel, &ActionButton::clicked, this, [this] { m_appState.stopComparison(); });

    // The braced list needs pointers of one common type, so a signal with other parameters cannot
    // join this loop and needs its own connect.
    for (auto signal : {&AppState::comparisonProgressChanged, &AppState::comparisonPhaseChanged,
                        &AppState::photosProcessedChanged, &AppState::totalPhotosToProcessChanged,
                        &AppState::comparisonETAChanged})
        connect(&appState, signal, this, &ResultsProgressView::refresh);
    // Fills the labels and the ring now, since no signal may arrive before the view is first seen.
    refresh();
}

void ResultsProgressView::refresh()
{
    // Ring and bar share this clamped fraction, so a value such as 1.02 shows as full; 0.4567 puts
    // the bar at 457.
    const double progress = std::clamp(m_appState.comparisonProgress(), 0.0, 1.0);
    m_ring->setProgress(progress);
    m_bar->setValue(static_cast<int>(std::lround(progress * 1000)));
    m_phase->setText(results::phaseText(m_appState.comparisonPhase()));
    m_detail->setText(results::progressDetailText(m_appState.comparisonPhase(),
                                                  m_appState.photosProcessed(),
                                                  m_appState.totalPhotosToProcess()));
    const double eta = m_appState.comparisonETA();
    // An estimate of zero or less hides the line, and its old text stays unseen until a positive
    // estimate replaces it.
    m_eta->setVisible(eta > 0);
    if (eta > 0)
        m_eta->setText(QStringLiteral("ETA: ") + results::formatETA(eta));
}

} // namespace orvanta
