#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace orvanta {

class ActionButton;
class SymbolView;
class TextLabel;

// The completion step: what the run did, read from its manifest, told as it ended (complete,
// stopped, or with failed files and their log), the undo note when its record was saved, and
// the actions: open the destination, verify, delete emptied source folders, start over.
class OrganizeCompleteView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    struct Line {
        QString label;
        QString value;
        friend bool operator==(const Line&, const Line&) = default;
    };
    static QString title(const ExecutionEnding& ending);
    static QList<Line> summaryLines(const RollbackManifest& manifest,
                                    const ExecutionEnding& ending);

    OrganizeCompleteView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                         const QColor& themeColor, QWidget* parent = nullptr);

    QAbstractButton* primaryButton() const override;
    // How "Open in File Manager" and "Show Log" open a folder or file; the desktop's by default.

    TextLabel* titleLabel() const { return m_title; }
    QList<Line> shownLines() const;
    QWidget* undoNote() const { return m_note; }
    ActionButton* openButton() const { return m_openFolder; }
    ActionButton* verifyButton() const { return m_verify; }
    ActionButton* deleteEmptyButton() const { return m_deleteEmpty; }
    ActionButton* organizeAnotherButton() const { return m_another; }
    ActionButton* showLogButton() const { return m_showLog; }

private:
    void refresh();
    void openDestination();
    void confirmDeleteEmpty();

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    QColor m_themeColor;
    QWidget* m_card;
    SymbolView* m_badge;
    TextLabel* m_title;
    QWidget* m_summary;
    QList<Line> m_lines;
    QList<QWidget*> m_lineRows;
    QWidget* m_note;
    ActionButton* m_openFolder;
    ActionButton* m_verify;
    ActionButton* m_deleteEmpty;
    ActionButton* m_another;
    ActionButton* m_showLog;
};

} // namespace orvanta
