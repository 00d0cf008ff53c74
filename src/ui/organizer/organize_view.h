#pragma once

#include "common/dialog_service.h"
#include "organizer/organize_wizard_state.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QStackedWidget;

namespace orvanta {

class AppState;
class GeneratingPreviewCard;
class StepIndicator;

// The organise wizard's screen: the step indicator over the screen of the current step, bound to
// the window's one wizard state. Each time it comes on screen it takes over a system chosen from
// the menu; Ctrl+Return (or Ctrl+Enter) presses the shown step's primary button while it is
// enabled. It shows the wizard's alerts one at a time while it is on screen: "Error",
// "Verification Complete" and the "Delete Empty Folders?" confirmation.
class OrganizeView : public QWidget {
    Q_OBJECT
public:
    OrganizeView(OrganizeWizardState& state, AppState& appState, QWidget* parent = nullptr);

    StepIndicator* indicator() const { return m_indicator; }
    // The screen shown for the current step (the generating card while a plan is made).
    QWidget* currentScreen() const;
    QWidget* screen(OrganizeStep step) const;
    GeneratingPreviewCard* generatingCard() const { return m_generating; }
    // Presses the shown step's primary button when it is enabled; false when there is none.
    bool pressPrimaryButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // Shows the first alert the wizard waits to show, unless one is up already.
    void presentNext();
    void present(const QuestionRequest& request, std::function<void(int)> answered);

    OrganizeWizardState& m_state;
    AppState& m_appState;
    QColor m_themeColor;
    StepIndicator* m_indicator;
    QStackedWidget* m_stack;
    QList<QWidget*> m_screens;
    GeneratingPreviewCard* m_generating;
    bool m_alertPresented = false;
};

} // namespace orvanta
