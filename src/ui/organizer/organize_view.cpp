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
    column->addWidget(m_stack, 1);

    OrganizeWizardState* wizard = &state;
    const auto goTo = [wizard](OrganizeStep step) {
        return [wizard, step] { wizard->goToStep(step); };
    };
    for (OrganizeStep step : kOrganizeSteps) {
        QWidget* screen = nullptr;
        switch (step) {
        case OrganizeStep::selectFolder:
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
                 .onDeleteEmpty = [wizard] { wizard->deleteEmptySourceFolders(); }},
                m_themeColor, m_stack);
            break;
        }
        m_stack->addWidget(screen);
        m_screens.append(screen);
    }
    m_generating = new GeneratingPreviewCard(state, m_themeColor, m_stack);
    m_stack->addWidget(m_generating);

    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { pressPrimaryButton(); });
    }

    connect(&state, &OrganizeWizardState::currentStepChanged, this, &OrganizeView::refresh);
    connect(&state, &OrganizeWizardState::isGeneratingPreviewChanged, this, &OrganizeView::refresh);
    connect(&state, &OrganizeWizardState::errorChanged, this, &OrganizeView::presentError);
    connect(&state, &OrganizeWizardState::verificationChanged, this,
            &OrganizeView::presentVerification);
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
    auto* screen = dynamic_cast<WizardStepScreen*>(m_stack->currentWidget());
    QAbstractButton* button = screen ? screen->primaryButton() : nullptr;
    if (!button || !button->isEnabled() || !button->isVisibleTo(this))
        return false;
    button->click();
    return true;
}

void OrganizeView::refresh()
{
    const OrganizeStep step = m_state.currentStep();
    if (step == OrganizeStep::configure && m_state.isGeneratingPreview())
        m_stack->setCurrentWidget(m_generating);
    else
        m_stack->setCurrentWidget(screen(step));
}

void OrganizeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_state.applyPendingSystem(m_appState);
    presentError();
    presentVerification();
}

void OrganizeView::presentError()
{
    if (!m_state.showError() || m_errorPresented || !isVisible())
        return;
    presentNotice(&OrganizeView::m_errorPresented, QStringLiteral("Error"),
                  m_state.errorMessage().value_or(QStringLiteral("An unknown error occurred.")),
                  &OrganizeWizardState::dismissError);
}

void OrganizeView::presentVerification()
{
    if (!m_state.showVerifySuccess() || m_verificationPresented || !isVisible())
        return;
    presentNotice(&OrganizeView::m_verificationPresented, QStringLiteral("Verification Complete"),
                  m_state.verifyMessage(), &OrganizeWizardState::dismissVerification);
}

// A one-button alert shown once while `presented` is set; its answer dismisses it in the state.
void OrganizeView::presentNotice(bool OrganizeView::*presented, const QString& title,
                                 const QString& text, void (OrganizeWizardState::*dismiss)())
{
    this->*presented = true;
    QuestionRequest request;
    request.title = title;
    request.text = text;
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    const QPointer<OrganizeView> self(this);
    const QPointer<OrganizeWizardState> state(&m_state);
    DialogService::instance().ask(request, [self, state, presented, dismiss](int) {
        if (self)
            (*self).*presented = false;
        if (state)
            ((*state).*dismiss)();
    });
}

} // namespace orvanta
