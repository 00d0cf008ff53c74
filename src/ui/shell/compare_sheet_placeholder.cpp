/*
 * Shows a short sheet that sums up what a comparison would cover and lets the user start or cancel
 * it. refusal() is the single gate: its text replaces the summary and disables Compare when the
 * sheet is built, and it is asked again on the click. Either button ends in dismissed(), which the
 * owner must answer by closing the sheet, as this widget does not close itself.
 */
#include "ui/shell/compare_sheet_placeholder.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

namespace orvanta {

CompareSheetPlaceholder::CompareSheetPlaceholder(AppState& appState,
                                                 std::function<void()> onCompare, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_onCompare(std::move(onCompare))
    , m_message(
          new TextLabel(QString(), TextStyles::font(TextStyle::body), Theme::textSecondary(), this))
    , m_cancel(new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::regular, this))
    , m_compare(new ActionButton(QStringLiteral("Compare"), ActionButton::Style::borderedProminent,
                                 ActionButton::ControlSize::regular, this))
{
    setMinimumSize(460, 220);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);
    column->addWidget(new TextLabel(QStringLiteral("Comparison Settings"),
                                    TextStyles::font(TextStyle::title2, QFont::Bold),
                                    Theme::textPrimary(), this));
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_compare);
    column->addLayout(buttons);

    // Evaluated once. The message and the button's state are not updated if the lists change while
    // the sheet is open.
    const QString refused = refusal(appState);
    if (refused.isEmpty()) {
        const QLocale locale;
        // The mode appears in the message as its raw value.
        const ComparisonMode mode = appState.comparisonSettings().mode;
        const QString what =
            appState.operatingMode() == OperatingMode::sideToSide
                ? QStringLiteral("the %1 photos of the left list against the %2 "
                                 "of the right list")
                      .arg(locale.toString(appState.leftPhotos().size()),
                           locale.toString(appState.rightPhotos().size()))
                : QStringLiteral("%1 photos").arg(locale.toString(appState.photos().size()));
        // Both values go into one arg() call, so a percent sign and digit inside the first would
        // not be taken for a placeholder. With 1,200 photos the text starts "Compares 1,200 photos
        // (" in an English locale.
        m_message->setText(QStringLiteral("Compares %1 (%2).").arg(what, toRaw(mode)));
    } else {
        m_message->setText(refused);
        m_compare->setEnabled(false);
    }
    connect(m_cancel, &QAbstractButton::clicked, this, &CompareSheetPlaceholder::dismissed);
    connect(m_compare, &QAbstractButton::clicked, this, [this] {
        // The lists may have been emptied since the sheet was built. In that case the click does
        // nothing and the sheet stays open.
        if (!refusal(m_appState).isEmpty())
            return;
        // The sheet closes before the comparison starts.
        Q_EMIT dismissed();
        // Members are still read after dismissed() has been emitted, so a slot connected to it
        // must not delete the sheet directly; deleteLater() is fine. An empty callback just closes
        // the sheet.
        if (m_onCompare)
            m_onCompare();
    });
}

// An empty string means the comparison may start. Only the lists of the current operating mode
// count: side to side needs photos in both the left and the right list and ignores the main list,
// while any other mode looks at the main list alone.
QString CompareSheetPlaceholder::refusal(const AppState& appState)
{
    if (appState.operatingMode() == OperatingMode::sideToSide) {
        const bool left = appState.leftPhotos().isEmpty();
        const bool right = appState.rightPhotos().isEmpty();
        // Must come before the single-sided checks, or two empty lists would be reported as only
        // the left one.
        if (left && right)
            return QStringLiteral("Both lists are empty. Add photos to the left and the right "
                                  "list before comparing.");
        if (left)
            return QStringLiteral("The left list is empty. Add photos to it before comparing.");
        if (right)
            return QStringLiteral("The right list is empty. Add photos to it before comparing.");
        return QString();
    }
    if (appState.photos().isEmpty())
        return QStringLiteral("The photo list is empty. Add photos before comparing.");
    return QString();
}

QString CompareSheetPlaceholder::messageText() const
{
    // Returns whatever the label shows, either the summary or the refusal.
    return m_message->text();
}

} // namespace orvanta
