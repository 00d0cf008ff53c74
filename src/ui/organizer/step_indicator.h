#pragma once

#include "organizer/organize_wizard_state.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace orvanta {

// How one step's chip looks for the wizard's current and highest reached steps.
struct StepChipLook {
    enum class Kind { current, completed, reachable, unreachable };

    Kind kind = Kind::unreachable;
    QString label;
    QString symbol; // "checkmark" for a completed step
    bool enabled = false;

    friend bool operator==(const StepChipLook&, const StepChipLook&) = default;
};

QString stepLabel(OrganizeStep step);
QString stepSymbol(OrganizeStep step);
// `locked`: a run holds the wizard on its step, so only the current chip is enabled.
StepChipLook stepChipLook(OrganizeStep step, OrganizeStep current, OrganizeStep highest,
                          bool locked = false);
// The line before `step` is in the accent colour when that step is completed.
bool connectorIsAccented(OrganizeStep step, OrganizeStep current);

// One step of the indicator: icon and label on a rounded rectangle, at its ideal size.
class StepChip : public QAbstractButton {
    Q_OBJECT
public:
    StepChip(OrganizeStep step, const QColor& themeColor, QWidget* parent = nullptr);

    OrganizeStep step() const { return m_step; }
    const StepChipLook& look() const { return m_look; }
    void setLook(const StepChipLook& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    OrganizeStep m_step;
    QColor m_themeColor;
    StepChipLook m_look;
};

// The row at the top of the wizard: all eight steps with the lines between them; a click on a
// reached step shows it.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    StepIndicator(OrganizeWizardState& state, const QColor& themeColor, QWidget* parent = nullptr);

    StepChip* chip(OrganizeStep step) const { return m_chips.at(int(step)); }
    // The line before `step` (none before the first).
    QWidget* connector(OrganizeStep step) const;

private:
    void refresh();

    OrganizeWizardState& m_state;
    QColor m_themeColor;
    QList<StepChip*> m_chips;
    QList<QWidget*> m_connectors; // before steps 1 to 7
};

} // namespace orvanta
