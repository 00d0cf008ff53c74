#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace orvanta {

class ActionButton;
class ElidedLabel;
class LinearProgressBar;
class OrbSpinner;
class TextLabel;

// The scan step: a badge of running work, the phase, the counters, the file line and a bar,
// each from the wizard's newest report, and "Cancel".
class ScanProgressView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    struct Counter {
        QString value; // plain digits
        QString label;
        friend bool operator==(const Counter&, const Counter&) = default;
    };
    // What a report shows.
    struct Display {
        QString title;                  // "Preparing scan..." or the phase's label
        QList<Counter> counters;        // none before the first report
        QString fileLine;               // empty: no file line
        std::optional<double> fraction; // the bar, once files are known
        friend bool operator==(const Display&, const Display&) = default;
    };
    static Display display(const std::optional<ScanProgress>& progress);

    ScanProgressView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                     const QColor& themeColor, QWidget* parent = nullptr);

    QAbstractButton* primaryButton() const override { return nullptr; }
    ActionButton* cancelButton() const { return m_cancel; }
    const Display& shown() const { return m_shown; }
    OrbSpinner* badge() const { return m_badge; }

private:
    void refresh();

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    Display m_shown;
    OrbSpinner* m_badge;
    TextLabel* m_title;
    QWidget* m_counterRow;
    QList<TextLabel*> m_counterValues;
    QList<TextLabel*> m_counterLabels;
    QList<QWidget*> m_counterItems;
    ElidedLabel* m_fileLine;
    LinearProgressBar* m_bar;
    ActionButton* m_cancel;
};

// A determinate bar: a track and the done part in a tint.
class LinearProgressBar : public QWidget {
    Q_OBJECT
public:
    LinearProgressBar(const QColor& tint, QWidget* parent = nullptr);
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    QSize sizeHint() const override { return QSize(400, 6); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    double m_fraction = 0;
};

} // namespace orvanta
