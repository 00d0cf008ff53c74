#pragma once

#include "organizer/organize_wizard_state.h"
#include "ui/organizer/wizard_step.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;

namespace orvanta {

class ActionButton;
class ElidedLabel;
class PopoverBubble;
class TextLabel;

// The wizard's first step: the folder to organise (by panel or drop), organising in place or
// into an output folder, and "Next", which starts the scan.
class FolderPickerView : public QWidget, public WizardStepScreen {
    Q_OBJECT
public:
    FolderPickerView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                     const QColor& themeColor, QWidget* parent = nullptr);

    // "Next" is enabled with a source and either in place or an output folder.
    static bool isNextEnabled(const std::optional<QUrl>& source, bool organizeInPlace,
                              const std::optional<QUrl>& destination);
    // The folder a drop of these URLs chooses: every local URL naming an existing folder
    // qualifies, and of several the last in list order wins.
    static std::optional<QUrl> droppedFolder(const QList<QUrl>& urls);

    void chooseSourceFolder();
    void chooseDestinationFolder();
    // Sets the source when a dropped URL qualifies; the drop is accepted either way.
    void handleDrop(const QList<QUrl>& urls);

    bool isDragOver() const { return m_isDragOver; }
    bool showInPlaceInfo() const { return m_showInPlaceInfo; }
    void setShowInPlaceInfo(bool shown);

    QAbstractButton* primaryButton() const override;
    QWidget* dropZone() const { return m_dropZone; }
    ActionButton* chooseButton() const { return m_choose; }
    ActionButton* changeButton() const { return m_change; }
    ActionButton* browseButton() const { return m_browse; }
    QCheckBox* inPlaceSwitch() const { return m_inPlace; }
    QAbstractButton* infoButton() const { return m_info; }
    QWidget* sourceRow() const { return m_sourceRow; }
    QWidget* optionsCard() const { return m_options; }
    QWidget* destinationRow() const { return m_destinationRow; }
    ElidedLabel* sourcePathLabel() const { return m_sourcePath; }
    ElidedLabel* destinationPathLabel() const { return m_destinationPath; }
    QWidget* destinationPlaceholder() const { return m_destinationPlaceholder; }
    QWidget* popover() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    void setDragOver(bool over);

    OrganizeWizardState& m_state;
    WizardStepCallbacks m_callbacks;
    QColor m_themeColor;
    bool m_isDragOver = false;
    bool m_showInPlaceInfo = false;

    QWidget* m_dropZone;
    ActionButton* m_choose;
    QWidget* m_sourceRow;
    ElidedLabel* m_sourcePath;
    ActionButton* m_change;
    QWidget* m_options;
    QCheckBox* m_inPlace;
    QAbstractButton* m_info;
    QWidget* m_destinationRow;
    QWidget* m_destinationPlaceholder;
    ElidedLabel* m_destinationPath;
    ActionButton* m_browse;
    ActionButton* m_next;
    QPointer<PopoverBubble> m_popover;
};

} // namespace orvanta
