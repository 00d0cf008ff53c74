#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QWidget>

namespace orvanta {

class ActionButton;
class CustomTemplateView;
class TextLabel;

// Stands in for the options, preview, progress and completion steps until their own screens
// are built. Each names its step, shows what the wizard holds for it and offers the wizard's
// callbacks of that step; the options step also holds the custom template editor while the
// system is "Custom".
class LaterStepPlaceholder : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    LaterStepPlaceholder(OrganizeStep step, OrganizeWizardState& state,
                         WizardStepCallbacks callbacks, const QColor& themeColor,
                         QWidget* parent = nullptr);

    OrganizeStep step() const { return m_step; }
    QAbstractButton* primaryButton() const override;
    ActionButton* backButton() const { return m_back; }
    CustomTemplateView* templateEditor() const { return m_editor; }
    QString detailText() const;

private:
    void refresh();

    OrganizeStep m_step;
    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    TextLabel* m_detail;
    CustomTemplateView* m_editor = nullptr;
    ActionButton* m_back = nullptr;
    ActionButton* m_primary = nullptr;
};

} // namespace orvanta
