#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

namespace orvanta {

class ActionButton;
class RoundedPanel;
class SymbolView;
class SystemCard;
class TextLabel;

// The system step: five cards with example trees, one of them recommended from the scan; a tap
// selects a system, "Next" writes its folder template and goes on, "Back" only goes back.
class SystemPickerView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    static constexpr OrganizationSystem kSystems[] = {
        OrganizationSystem::chronological, OrganizationSystem::eventBased,
        OrganizationSystem::cameraFirst, OrganizationSystem::flatChronological,
        OrganizationSystem::custom};

    // The system that carries the "Recommended" badge; `scan` may be null.
    static OrganizationSystem recommendedSystem(const ScanResult* scan);
    // The card's example folder tree, one line per level.
    static QString exampleTree(OrganizationSystem system);

    SystemPickerView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                     const QColor& themeColor, QWidget* parent = nullptr);

    void selectSystem(OrganizationSystem system);
    // "Next": the chosen system's default folder template, then on.
    void continueWithSystem();

    QAbstractButton* primaryButton() const override;
    ActionButton* backButton() const { return m_back; }
    SystemCard* card(OrganizationSystem system) const { return m_cards.at(int(system)); }

private:
    void refresh();

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    QList<SystemCard*> m_cards;
    ActionButton* m_back;
    ActionButton* m_next;
};

// One system's card: symbol, title, badge, description and example tree on a rounded
// rectangle that shows whether it is selected.
class SystemCard : public QAbstractButton {
    Q_OBJECT
public:
    SystemCard(OrganizationSystem system, const QColor& themeColor, QWidget* parent = nullptr);

    OrganizationSystem system() const { return m_system; }
    bool isSelected() const { return m_selected; }
    bool isRecommended() const { return m_recommended; }
    void setState(bool selected, bool recommended);
    // The example tree as shown (six lines at most).
    QString shownTree() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OrganizationSystem m_system;
    QColor m_themeColor;
    bool m_selected = false;
    bool m_recommended = false;
    SymbolView* m_symbol;
    TextLabel* m_description;
    TextLabel* m_tree;
    RoundedPanel* m_badge;
    TextLabel* m_badgeText;
    QWidget* m_rule;
};

} // namespace orvanta
