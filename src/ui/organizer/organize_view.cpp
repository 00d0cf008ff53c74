/*
 * Builds one page per wizard step and keeps the stack on the page that matches the wizard state.
 * The pages' callbacks only call into the state; the state then signals, and refresh or
 * presentNext reads it afresh. Alerts go through presentNext and present, where one flag holds
 * back a second dialog until the first is answered. An alert raised while the view is hidden stays
 * in the state until showEvent looks for it.
 */
#include "ui/organizer/organize_view.h"

#include "common/dialog_service.h"
#include "ui/organizer/folder_picker_view.h"
#include "ui/organizer/generating_preview_card.h"
#include "ui/organizer/organize_complete_view.h"
#include "ui/organizer/organize_options_view.h"
#include "ui/organizer/organize_preview_view.h"
#include "ui/organizer/organize_progress_view.h"
#include "ui/organizer/scan_progress_view.h"
#include "ui/organizer/scan_summary_view.h"
#include "ui/organizer/step_indicator.h"
#include "ui/organizer/system_picker_view.h"

#include <QAbstractButton>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvanta {

// Both references are kept and used for as long as the view lives, so the two state objects must
// outlive it. The signals are connected last, when the pages they can bring up exist.
OrganizeView::OrganizeView(OrganizeWizardState& state, AppState& appState, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_appState(appState)
    , m_themeColor(organizeThemeColor())
{
    setObjectName(QStringLiteral("organizeView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_indicator = new StepIndicator(state, m_themeColor, this);
    column->addWidget(m_indicator);
    m_stack = new QStackedWidget(this);
    // The stretch of 1 gives the pages the height that the indicator leaves over.
    column->addWidget(m_stack, 1);

    // Captured by value in the callbacks, because they run long after this constructor's locals
    // are gone.
    OrganizeWizardState* wizard = &state;
    const auto goTo = [wizard](OrganizeStep step) {
        return [wizard, step] { wizard->goToStep(step); };
    };
    // Pages are appended in list order and later looked up by int(step), so kOrganizeSteps must
    // follow the enum's values from 0 without gaps. Each listed step also needs a case here, since
    // screen starts out null.
    for (OrganizeStep step : kOrganizeSteps) {
        QWidget* screen = nullptr;
        switch (step) {
        case OrganizeStep::selectFolder:
            // Callbacks that start work call the state's own operation instead of goTo; the page
            // changes once the state reports a new step.
            screen = new FolderPickerView(state, {.onNext = [wizard] { wizard->startScan(); }},
                                          m_themeColor, m_stack);
            break;
        case OrganizeStep::scanning:
            screen = new ScanProgressView(state, {.onCancel = [wizard] { wizard->cancelScan(); }},
                                          m_themeColor, m_stack);
            break;
        case OrganizeStep::results:
            screen = new ScanSummaryView(state, {.onNext = goTo(OrganizeStep::system)},
                                         m_themeColor, m_stack);
            break;
        case OrganizeStep::system:
            screen = new SystemPickerView(
                state,
                {.onNext = goTo(OrganizeStep::configure), .onBack = goTo(OrganizeStep::results)},
                m_themeColor, m_stack);
            break;
        case OrganizeStep::configure:
            screen = new OrganizeOptionsView(state,
                                             {.onNext = [wizard] { wizard->generatePreview(); },
                                              .onBack = goTo(OrganizeStep::system)},
                                             m_themeColor, m_stack);
            break;
        case OrganizeStep::preview:
            screen = new OrganizePreviewView(state,
                                             {.onBack = goTo(OrganizeStep::configure),
                                              .onExecute = [wizard] { wizard->executePlan(); }},
                                             m_themeColor, m_stack);
            break;
        case OrganizeStep::execute:
            screen = new OrganizeProgressView(state,
                                              {.onCancel = [wizard] { wizard->cancelExecution(); }},
                                              m_themeColor, m_stack);
            break;
        case OrganizeStep::done:
            screen = new OrganizeCompleteView(
                state,
                {.onNext = [wizard] { wizard->resetWizard(); },
                 .onVerify = [wizard] { wizard->verifyIntegrity(); },
                 .onDeleteEmpty = [wizard] { wizard->requestDeleteEmptySourceFolders(); }},
                m_themeColor, m_stack);
            break;
        }
        m_stack->addWidget(screen);
        m_screens.append(screen);
    }
    // The card belongs to no step of its own, so it joins the stack but not m_screens, whose
    // positions are step numbers.
    m_generating = new GeneratingPreviewCard(state, m_themeColor, m_stack);
    m_stack->addWidget(m_generating);

    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work only while the focus is in this view or one of its children, which leaves
        // them free elsewhere in the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { pressPrimaryButton(); });
    }

    // The page depends on both the step and the generating flag, so a change of either leads to
    // refresh.
    connect(&state, &OrganizeWizardState::currentStepChanged, this, &OrganizeView::refresh);
    connect(&state, &OrganizeWizardState::isGeneratingPreviewChanged, this, &OrganizeView::refresh);
    connect(&state, &OrganizeWizardState::errorChanged, this, &OrganizeView::presentNext);
    connect(&state, &OrganizeWizardState::verificationChanged, this, &OrganizeView::presentNext);
    connect(&state, &OrganizeWizardState::deleteConfirmationChanged, this,
            &OrganizeView::presentNext);
    // Connecting a signal calls nothing by itself, so the page for the state's present step is
    // picked here.
    refresh();
}

QWidget* OrganizeView::currentScreen() const
{
    return m_stack->currentWidget();
}

QWidget* OrganizeView::screen(OrganizeStep step) const
{
    return m_screens.at(int(step));
}

bool OrganizeView::pressPrimaryButton()
{
    // A page that is not a WizardStepScreen casts to null and counts as having no button.
    auto* screen = dynamic_cast<WizardStepScreen*>(m_stack->currentWidget());
    QAbstractButton* button = screen ? screen->primaryButton() : nullptr;
    // click() does nothing on a disabled button, so without this test the method would report a
    // press that never happened. isVisibleTo(this) finds a hidden button even while the view
    // itself is off screen.
    if (!button || !button->isEnabled() || !button->isVisibleTo(this))
        return false;
    button->click();
    return true;
}

void OrganizeView::refresh()
{
    const OrganizeStep step = m_state.currentStep();
    // The generating flag counts only on the configure step; once the step is preview, the preview
    // page shows even if the flag is still set.
    QWidget* shown = step == OrganizeStep::configure && m_state.isGeneratingPreview()
                         ? m_generating
                         : screen(step);
    // A signal may ask for the page already shown; leaving early keeps the focus where the user
    // put it.
    if (m_stack->currentWidget() == shown)
        return;
    m_stack->setCurrentWidget(shown);
    // The keys start on the step's own way forward (never a destructive button), not on
    // whatever the last step left focused.
    auto* stepScreen = dynamic_cast<WizardStepScreen*>(shown);
    // Runs after the page switch, which can move the focus itself, so that this choice is the last
    // one.
    if (QAbstractButton* primary = stepScreen ? stepScreen->primaryButton() : nullptr;
        primary && isVisible())
        primary->setFocus(Qt::OtherFocusReason);
}

void OrganizeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Comes before presentNext, so that the alerts are read from the state as it stands with the
    // pending system applied.
    m_state.applyPendingSystem(m_appState);
    presentNext();
}

void OrganizeView::presentNext()
{
    if (m_alertPresented || !isVisible())
        return;
    // The one-button form for the error and verification alerts: index 0 is OK, so accepting and
    // cancelling give the same answer.
    QuestionRequest request;
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    // The QPointer turns null if the state is destroyed before the user answers, and the answer
    // then does nothing.
    const QPointer<OrganizeWizardState> state(&m_state);
    // The order of the branches is the order of urgency: with an error and a verification result
    // both waiting, the error shows first and the result follows its dismissal.
    if (m_state.showError()) {
        request.title = QStringLiteral("Error");
        request.text =
            m_state.errorMessage().value_or(QStringLiteral("An unknown error occurred."));
        present(request, [state](int) {
            if (state)
                state->dismissError();
        });
    } else if (m_state.showVerifySuccess()) {
        request.title = QStringLiteral("Verification Complete");
        request.text = m_state.verifyMessage();
        present(request, [state](int) {
            if (state)
                state->dismissVerification();
        });
    } else if (m_state.showDeleteConfirmation()) {
        // Permanent for the folders it finds empty: the safe answer is the default one.
        request.title = QStringLiteral("Delete Empty Folders?");
        request.text = QStringLiteral("This will remove all empty folders from the source "
                                      "directory. Non-empty folders will be kept.");
        request.buttons = {QStringLiteral("Cancel"), QStringLiteral("Delete")};
        // Escape and the title bar's close answer Cancel, as Return does.
        request.defaultButton = 0;
        request.cancelButton = 0;
        request.destructive = true;
        // Index 1 is Delete; any other answer reaches the state as a refusal.
        present(request, [state](int answer) {
            if (state)
                state->answerDeleteConfirmation(answer == 1);
        });
    }
}

// The answer first reaches the state, which may raise the next alert; that one is shown after.
void OrganizeView::present(const QuestionRequest& request, std::function<void(int)> answered)
{
    // Set before asking, so that a state signal arriving while the dialog is open cannot put up a
    // second one.
    m_alertPresented = true;
    const QPointer<OrganizeView> self(this);
    DialogService::instance().ask(request, [self, answered = std::move(answered)](int answer) {
        // Cleared before the answer is passed on, so a signal raised by it can already open the
        // next dialog; the presentNext below then finds the flag set and returns. The view is
        // checked again there because answering may have destroyed it.
        if (self)
            self->m_alertPresented = false;
        answered(answer);
        if (self)
            self->presentNext();
    });
}

} // namespace orvanta
