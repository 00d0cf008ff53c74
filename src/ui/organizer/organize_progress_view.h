#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QWidget>

#include <optional>

namespace orvanta {

class ActionButton;
class ElidedLabel;
class LinearProgressBar;
class OrbSpinner;
class ProgressRing;
class TextLabel;

// The execution step: the share of files handled as a ring and a bar, the file just handled,
// files and bytes against their totals, and "Cancel", which asks before it stops the run. After
// "Stop" it says the run is stopping until the engine has returned.
class OrganizeProgressView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    // Files handled over files to handle; 0 without files.
    static double fraction(const ExecutionProgress& progress);
    // "3 / 12".
    static QString filesText(const ExecutionProgress& progress);
    // "1.2 MB / 4.8 MB".
    static QString bytesText(const ExecutionProgress& progress);

    OrganizeProgressView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                         const QColor& themeColor, QWidget* parent = nullptr);

    QAbstractButton* primaryButton() const override { return nullptr; }
    ActionButton* cancelButton() const { return m_cancel; }
    bool showsPreparing() const;
    ProgressRing* ring() const { return m_ring; }
    LinearProgressBar* bar() const { return m_bar; }
    ElidedLabel* fileLine() const { return m_file; }
    ElidedLabel* filesValue() const { return m_files; }
    ElidedLabel* bytesValue() const { return m_bytes; }
    TextLabel* stoppingText() const { return m_stopping; }

private:
    void refresh();
    void confirmCancel();

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    QWidget* m_preparing;
    QWidget* m_report;
    ProgressRing* m_ring;
    ElidedLabel* m_file;
    ElidedLabel* m_files;
    ElidedLabel* m_bytes;
    LinearProgressBar* m_bar;
    TextLabel* m_stopping;
    ActionButton* m_cancel;
    bool m_asking = false;
};

} // namespace orvanta
