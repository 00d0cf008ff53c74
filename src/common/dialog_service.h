#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace orvanta {

// What a folder or file chooser shows.
struct FolderChoiceRequest {
    QString title;
    QString message;
    QString prompt;               // text of the confirming button
    bool allowsMultiple = true;   // several folders at once
    bool canChooseFiles = false;  // files as well as folders
    bool canCreateFolders = true; // offer a "New Folder" button
    QString startFolder;
};

// What a save panel shows.
struct SaveFileRequest {
    QString title;
    QString prompt;        // text of the confirming button
    QString suggestedName; // the file name offered at first
    QString startFolder;
    QStringList nameFilters; // "PNG Image (*.png)", …; the first is chosen at first
};

// A question with buttons (alerts, confirmations).
struct QuestionRequest {
    QString title;
    QString text;
    QStringList buttons;      // in the order shown
    int defaultButton = 0;    // index chosen by Return
    int cancelButton = -1;    // index chosen by Escape; -1: none
    bool destructive = false; // the default is the cancel button for destructive questions
    QString details;          // the whole of a long list, shown on request; empty: none
};

// Every file panel and alert goes through this service, so that logic below the widgets can ask
// the user without knowing about windows, and tests can answer without blocking.
// Answers arrive through the callback, on the GUI thread, exactly once.
class DialogService {
public:
    virtual ~DialogService() = default;

    // Chosen paths (absolute, local), or an empty list when cancelled.
    virtual void chooseFolders(const FolderChoiceRequest& request,
                               std::function<void(QStringList)> done) = 0;
    // Index of the chosen button; the cancel button's index (or -1) when dismissed.
    virtual void ask(const QuestionRequest& request, std::function<void(int)> done) = 0;
    // The chosen absolute path (the panel has asked before replacing a file), or an empty
    // text when cancelled. Services that offer no save panel cancel.
    virtual void chooseSaveFile(const SaveFileRequest& request, std::function<void(QString)> done);

    // The service in use. Until one is installed, a service that cancels every request.
    static DialogService& instance();
    // Installs `service` (not owned; nullptr restores the cancelling one).
    static void setInstance(DialogService* service);
};

} // namespace orvanta
