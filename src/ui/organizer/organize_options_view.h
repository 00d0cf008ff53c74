#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;

namespace orvanta {

class ActionButton;
class CustomTemplateView;
class RoundedPanel;
class TextLabel;

// The options step: one grouped form, in a scroll area, whose every control writes straight
// into the wizard's settings; a live example of the file name of the first scanned file; for the
// custom system, the template editor. "Generate Preview" asks the wizard for the plan.
class OrganizeOptionsView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    // The sliders work in whole steps: half hours and hundreds of metres.
    static constexpr int kTimeGapSteps = 16;     // 0.5 … 8.0 hours
    static constexpr int kLocationGapSteps = 50; // 100 … 5000 m

    static QString sequenceDigitsLabel(int digits);
    static QString timeGapLabel(double hours);
    static QString locationGapLabel(double meters);
    static QString operationModeExplanation(OrganizationConfig::OperationMode mode);
    static QString noDateExplanation(NoDateStrategy strategy);
    // The file name the settings give the first scanned file; nothing without one.
    static std::optional<QString> exampleFilename(const OrganizationConfig& config,
                                                  const ScanResult* scan);
    static bool showsEventDetection(OrganizationSystem system);

    OrganizeOptionsView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                        const QColor& themeColor, QWidget* parent = nullptr);

    QAbstractButton* primaryButton() const override;
    ActionButton* backButton() const { return m_back; }
    // The headers of the sections shown, in order.
    QStringList sectionTitles() const;
    QComboBox* separatorMenu() const { return m_separator; }
    QComboBox* operationModeMenu() const { return m_operationMode; }
    QComboBox* strategyMenu() const { return m_strategy; }
    QComboBox* conflictMenu() const { return m_conflicts; }
    QSpinBox* sequenceDigits() const { return m_digits; }
    QCheckBox* includeTimeSwitch() const { return m_includeTime; }
    QSlider* timeGapSlider() const { return m_timeGap; }
    QSlider* locationGapSlider() const { return m_locationGap; }
    TextLabel* sequenceDigitsText() const { return m_digitsLabel; }
    TextLabel* timeGapText() const { return m_timeGapLabel; }
    TextLabel* locationGapText() const { return m_locationGapLabel; }
    TextLabel* operationModeNote() const { return m_operationNote; }
    TextLabel* strategyNote() const { return m_strategyNote; }
    // The live example's file name; hidden when there is no example.
    TextLabel* exampleText() const { return m_example; }
    QWidget* examplePanel() const { return m_examplePanel; }
    CustomTemplateView* templateEditor() const { return m_editor; }

private:
    struct Section {
        TextLabel* header;
        QWidget* body;
    };
    Section addSection(const QString& title, QWidget* content);
    void edit(const std::function<void(OrganizationConfig&)>& change);
    void refresh();

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    QList<Section> m_sections;
    QComboBox* m_separator;
    QCheckBox* m_includeTime;
    QCheckBox* m_includeCamera;
    QSpinBox* m_digits;
    TextLabel* m_digitsLabel;
    QComboBox* m_scope;
    QWidget* m_examplePanel;
    TextLabel* m_example;
    QComboBox* m_operationMode;
    TextLabel* m_operationNote;
    QCheckBox* m_removeDuplicates;
    QCheckBox* m_keepPairs;
    QCheckBox* m_separateVideos;
    QCheckBox* m_sidecars;
    QComboBox* m_strategy;
    TextLabel* m_strategyNote;
    QSlider* m_timeGap;
    TextLabel* m_timeGapLabel;
    QSlider* m_locationGap;
    TextLabel* m_locationGapLabel;
    QCheckBox* m_deleteEmpty;
    QCheckBox* m_verify;
    QComboBox* m_conflicts;
    CustomTemplateView* m_editor;
    ActionButton* m_back;
    ActionButton* m_next;
};

} // namespace orvanta
