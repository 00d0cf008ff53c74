#pragma once

#include "organizer/organize_wizard_state.h"

#include <QColor>
#include <QWidget>

class QStackedWidget;

namespace orvanta {

class AppState;
class GeneratingPreviewCard;
class StepIndicator;

// The organise wizard's screen: the step indicator over the screen of the current step, bound to
// the window's one wizard state. Each time it comes on screen it takes over a system chosen from
// the menu; it shows the wizard's "Error" alert; Ctrl+Return (or Ctrl+Enter) presses the shown
// step's primary button while it is enabled. It also shows the "Verification Complete" alert.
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
    void presentError();
    void presentVerification();
    void presentNotice(bool OrganizeView::*presented, const QString& title, const QString& text,
                       void (OrganizeWizardState::*dismiss)());

    OrganizeWizardState& m_state;
    AppState& m_appState;
    QColor m_themeColor;
    StepIndicator* m_indicator;
    QStackedWidget* m_stack;
    QList<QWidget*> m_screens;
    GeneratingPreviewCard* m_generating;
    bool m_errorPresented = false;
    bool m_verificationPresented = false;
};

} // namespace orvanta
