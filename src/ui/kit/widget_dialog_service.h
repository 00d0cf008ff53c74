#pragma once

#include "common/dialog_service.h"

#include <QFileDialog>
#include <QPointer>

namespace orvanta {

// The folder chooser: Qt's own (non-native) file dialog, which can take several folders at once
// and, when asked, files and folders together.
class FolderChooserDialog : public QFileDialog {
    Q_OBJECT
public:
    FolderChooserDialog(QWidget* parent, const FolderChoiceRequest& request);

    // The chosen absolute paths after the dialog was accepted.
    QStringList chosenPaths() const { return m_chosen; }

public Q_SLOTS:
    void accept() override;

private:
    QStringList selectedInView() const;

    FolderChoiceRequest m_request;
    QStringList m_chosen;
};

// The save panel: Qt's own (non-native) file dialog; a name typed without an extension takes
// the one of the chosen filter.
class SaveFileDialog : public QFileDialog {
    Q_OBJECT
public:
    SaveFileDialog(QWidget* parent, const SaveFileRequest& request);

    // The extension of a filter such as "JPEG Image (*.jpg *.jpeg)": "jpg".
    static QString suffixOf(const QString& nameFilter);
};

// Shows file panels and alerts as window-modal dialogs of the main window; answers arrive
// through the callbacks when the user closes them, so nothing blocks.
class WidgetDialogService final : public DialogService {
public:
    // `window` is the window the dialogs belong to; without one the active window is used.
    explicit WidgetDialogService(QWidget* window = nullptr);

    void setWindow(QWidget* window) { m_window = window; }

    void chooseFolders(const FolderChoiceRequest& request,
                       std::function<void(QStringList)> done) override;
    void ask(const QuestionRequest& request, std::function<void(int)> done) override;
    void chooseSaveFile(const SaveFileRequest& request, std::function<void(QString)> done) override;

private:
    QWidget* parentWindow() const;

    QPointer<QWidget> m_window;
};

} // namespace orvanta
