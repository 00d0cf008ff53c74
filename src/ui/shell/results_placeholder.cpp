/*
 * Shows one centred column that reads everything from AppState and keeps no state of its own. The
 * state's change signals all lead to refresh(), which rewrites both texts through headline() and
 * detail(), sets the bar, and shows the bar and the stop button only during a comparison. The stop
 * button calls straight into AppState; the view itself changes only when the state reports back.
 */
#include "ui/shell/results_placeholder.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orvanta {

ResultsPlaceholder::ResultsPlaceholder(AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_headline(new TextLabel(QString(), TextStyles::font(TextStyle::title2, QFont::Bold),
                               Theme::textPrimary(), this))
    , m_detail(
          new TextLabel(QString(), TextStyles::font(TextStyle::body), Theme::textSecondary(), this))
    , m_progress(new QProgressBar(this))
    , m_stop(new ActionButton(QStringLiteral("Stop Comparison"), ActionButton::Style::bordered,
                              ActionButton::ControlSize::regular, this))
{
    setObjectName(QStringLiteral("placeholder"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    // This stretch and the one at the end share the spare height, which keeps the column in the
    // middle vertically.
    column->addStretch(1);
    // Created without a parent; adding it to the layout makes this widget its owner.
    auto* symbol =
        new SymbolView(QStringLiteral("rectangle.stack"), 48, Theme::accentColor(Screen::results));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    m_headline->setAlignment(Qt::AlignCenter);
    m_detail->setAlignment(Qt::AlignCenter);
    column->addWidget(m_headline, 0, Qt::AlignHCenter);
    column->addWidget(m_detail, 0, Qt::AlignHCenter);
    m_progress->setFixedWidth(320);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addWidget(m_stop, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_appState.stopComparison(); });
    // The list deduces a single pointer type, so a signal with different parameters cannot be
    // added here and needs a connect() of its own.
    for (auto signal : {&AppState::isComparingChanged, &AppState::comparisonProgressChanged,
                        &AppState::comparisonPhaseChanged, &AppState::photosProcessedChanged,
                        &AppState::groupsChanged, &AppState::photosChanged})
        connect(&appState, signal, this, &ResultsPlaceholder::refresh);
    // The signals only report later changes, so this first call fills the empty labels and sets
    // the visibility of the bar and button.
    refresh();
}

QString ResultsPlaceholder::headline() const
{
    if (m_appState.isComparing())
        return m_appState.comparisonPhase().isEmpty() ? QStringLiteral("Comparing…")
                                                      : m_appState.comparisonPhase();
    // Only exactly one group takes the singular; zero gives "0 groups". QLocale adds the user's
    // digit grouping, such as "1,200 groups" in English.
    const qsizetype groups = m_appState.groups().size();
    return groups == 1 ? QStringLiteral("1 group")
                       : QStringLiteral("%1 groups").arg(QLocale().toString(groups));
}

QString ResultsPlaceholder::detail() const
{
    if (m_appState.isComparing())
        return QStringLiteral("%1 of %2 photos")
            .arg(QLocale().toString(m_appState.photosProcessed()),
                 QLocale().toString(m_appState.totalPhotosToProcess()));
    return QStringLiteral("%1 marked").arg(QLocale().toString(m_appState.markedCount()));
}

void ResultsPlaceholder::refresh()
{
    const bool comparing = m_appState.isComparing();
    m_headline->setText(headline());
    m_detail->setText(detail());
    m_progress->setVisible(comparing);
    // Scales the fraction to the bar's range of 0 to 1000 and drops the remainder: 0.4376 becomes
    // 437.
    m_progress->setValue(static_cast<int>(m_appState.comparisonProgress() * 1000));
    m_stop->setVisible(comparing);
}

} // namespace orvanta
