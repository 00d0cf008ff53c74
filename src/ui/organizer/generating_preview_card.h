#pragma once

#include "organizer/organize_wizard_state.h"

#include <QWidget>

namespace orvanta {

class TextLabel;

// Shown in the options step while the plan is made: an orb with a spinner, "Generating
// preview…" and how many files are planned.
class GeneratingPreviewCard : public QWidget {
    Q_OBJECT
public:
    GeneratingPreviewCard(OrganizeWizardState& state, const QColor& themeColor,
                          QWidget* parent = nullptr);

    // "Planning moves for 1,234 files", or nothing without a scan result.
    static QString planningLine(const ScanResult* scan);

    TextLabel* planningLabel() const { return m_planning; }

private:
    void refresh();

    OrganizeWizardState& m_state;
    TextLabel* m_planning;
};

} // namespace orvanta
