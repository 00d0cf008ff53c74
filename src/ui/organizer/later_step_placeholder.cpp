/*
 * Builds a simple screen for one wizard step: a scrolling column with a title and a detail text
 * above a fixed bar of buttons. The step given to the constructor decides once which buttons exist
 * and whether the template editor is made; refresh() later changes just the detail text and the
 * editor's visibility. It runs at the end of construction and again whenever the state's
 * configuration or plan changes. Button clicks go to the wizard's callbacks.
 */
#include "ui/organizer/later_step_placeholder.h"

#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/organizer/custom_template_view.h"
#include "ui/organizer/step_indicator.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta {

LaterStepPlaceholder::LaterStepPlaceholder(OrganizeStep step, OrganizeWizardState& state,
                                           WizardStepCallbacks callbacks, const QColor& themeColor,
                                           QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("placeholder:") + stepLabel(step));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    // Lets the content follow the width of the viewport, so the detail text wraps; the horizontal
    // scroll bar is therefore switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because scroll->setWidget() below takes ownership of it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new TextLabel(stepLabel(step),
                                    TextStyles::font(TextStyle::title2, QFont::Bold),
                                    Theme::textPrimary(), content));
    m_detail =
        new TextLabel({}, TextStyles::font(TextStyle::body), Theme::textSecondary(), content);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    // The editor is created for the configure step whatever system is selected; refresh() hides it
    // until the custom system is chosen, so switching systems needs no rebuilding.
    if (step == OrganizeStep::configure) {
        m_editor = new CustomTemplateView(state, content);
        column->addWidget(m_editor);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    showBackgroundThrough(scroll);
    outer->addWidget(scroll, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    // The outer lambda may hold themeColor by reference because it runs only inside the
    // constructor. The click handler outlives it and so captures its own copy of the callback,
    // which may be empty and is tested before the call.
    const auto button = [this, &themeColor](const QString& title, bool primary,
                                            const std::function<void()>& call) {
        auto* made = new ActionButton(
            title, primary ? ActionButton::Style::borderedProminent : ActionButton::Style::bordered,
            ActionButton::ControlSize::large, this);
        if (primary)
            made->setTint(themeColor);
        connect(made, &QAbstractButton::clicked, this, [call] {
            if (call)
                call();
        });
        return made;
    };
    switch (step) {
    case OrganizeStep::configure:
        // Takes the callbacks from the member, since the constructor's parameter has already been
        // moved from.
        m_back = button(QStringLiteral("Back"), false, m_callbacks.onBack);
        m_primary = button(QStringLiteral("Generate Preview"), true, m_callbacks.onNext);
        break;
    case OrganizeStep::preview:
        m_back = button(QStringLiteral("Back"), false, m_callbacks.onBack);
        break;
    case OrganizeStep::done:
        m_primary = button(QStringLiteral("Organize Another Folder"), true, m_callbacks.onNext);
        break;
    // Other steps, execute among them, get no buttons, and their bar holds nothing but the
    // stretch.
    default:
        break;
    }
    // These tests rely on both pointers being null unless the switch set them. The stretch between
    // keeps Back at the left and the primary button at the right, even when one of them is absent.
    if (m_back)
        bar->addWidget(m_back);
    bar->addStretch(1);
    if (m_primary)
        bar->addWidget(m_primary);
    outer->addLayout(bar);

    connect(&state, &OrganizeWizardState::configChanged, this, &LaterStepPlaceholder::refresh);
    connect(&state, &OrganizeWizardState::planChanged, this, &LaterStepPlaceholder::refresh);
    refresh();
}

// Null for steps without a primary button, such as preview, so callers have to check.
QAbstractButton* LaterStepPlaceholder::primaryButton() const
{
    return m_primary;
}

QString LaterStepPlaceholder::detailText() const
{
    switch (m_step) {
    case OrganizeStep::configure:
        return m_state.config().system == OrganizationSystem::custom
                   ? QStringLiteral("The full options are on their way. Edit the custom "
                                    "templates below, then generate the preview.")
                   : QStringLiteral("The full options are on their way. Generate the preview "
                                    "with the settings as they are.");
    case OrganizeStep::preview:
        // With no plan in the state the preview text is empty. With one, the two counts fill %1
        // and %2 in turn, for example "moves 12 files into 3 folders".
        if (const auto& plan = m_state.plan())
            return QStringLiteral("The plan moves %1 files into %2 folders. Its full preview is "
                                  "on its way.")
                .arg(plan->moves.size())
                .arg(plan->foldersToCreate.size());
        return {};
    case OrganizeStep::execute:
        return QStringLiteral("Carrying out the plan is on its way.");
    case OrganizeStep::done:
        return QStringLiteral("The completion summary is on its way.");
    default:
        return {};
    }
}

void LaterStepPlaceholder::refresh()
{
    m_detail->setText(detailText());
    // The editor exists in the configure step alone, hence the check. This uses the same condition
    // as detailText(), so the text mentions the templates exactly when the editor is shown.
    if (m_editor)
        m_editor->setVisible(m_state.config().system == OrganizationSystem::custom);
}

} // namespace orvanta
