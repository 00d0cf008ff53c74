/*
 * Builds the card shown during planning and keeps its file count in step with the wizard state.
 * The constructor lays out the spinner, title and planning line, then connects scanResultChanged
 * to refresh(), which asks planningLine() for the text. The label must exist before refresh()
 * first runs.
 */
#include "ui/organizer/generating_preview_card.h"

#include "ui/kit/glass_card.h"
#include "ui/kit/orb_spinner.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QLocale>
#include <QVBoxLayout>

namespace orvanta {

QString GeneratingPreviewCard::planningLine(const ScanResult* scan)
{
    // No scan gives an empty string, which refresh() takes as the sign to hide the line; a scan
    // with no files still gives a sentence with 0.
    if (!scan)
        return {};
    return QStringLiteral("Planning moves for ") +
           QLocale().toString(qlonglong(scan->files.size())) + QStringLiteral(" files");
}

GeneratingPreviewCard::GeneratingPreviewCard(OrganizeWizardState& state, const QColor& themeColor,
                                             QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("generatingPreview"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 0, 20, 0);
    // This stretch and the one after the card share the spare height, which keeps the card
    // vertically centred.
    outer->addStretch(1);
    auto* card = new GlassCard(GlassCardModifier{20, 32}, this);
    card->setMaximumWidth(420);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(24);
    column->addWidget(new OrbSpinner(themeColor, 120, card), 0, Qt::AlignHCenter);
    auto* title = new TextLabel(QStringLiteral("Generating preview\u2026"),
                                TextStyles::font(TextStyle::title3), Theme::textSecondary(), card);
    column->addWidget(title, 0, Qt::AlignHCenter);
    m_planning = new TextLabel({}, TextStyles::systemFont(12), Theme::textTertiary(), card);
    m_planning->setObjectName(QStringLiteral("planningLine"));
    column->addWidget(m_planning, 0, Qt::AlignHCenter);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    connect(&state, &OrganizeWizardState::scanResultChanged, this, &GeneratingPreviewCard::refresh);
    // Fills the line at once, since the scan may have finished before this card was made.
    refresh();
}

void GeneratingPreviewCard::refresh()
{
    const QString line = planningLine(m_state.scanResult().get());
    m_planning->setText(line);
    m_planning->setVisible(!line.isEmpty());
}

} // namespace orvanta
