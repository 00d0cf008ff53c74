#pragma once

#include "common/dialog_service.h"
#include "ui/kit/widget_dialog_service.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace orvanta::test {

// The dialog service of a journey. Questions and alerts are shown as the application shows them
// (real message boxes of the main window), so that a journey answers them by clicking. Folder
// and save panels are scripted: each answers with the next answer the journey queued, or is
// cancelled when none is queued. With `realPanels`, a panel without a queued answer is shown as
// the real file dialog instead (the crawler looks at it and closes it).
class JourneyDialogs final : public DialogService {
public:
    explicit JourneyDialogs(QWidget* window)
        : m_widgets(window)
    {
    }

    void chooseFolders(const FolderChoiceRequest& request,
                       std::function<void(QStringList)> done) override
    {
        folderPanels.append(request);
        if (folderAnswers.isEmpty() && realPanels) {
            m_widgets.chooseFolders(request, std::move(done));
            return;
        }
        const QStringList answer =
            folderAnswers.isEmpty() ? QStringList() : folderAnswers.dequeue();
        if (done)
            done(answer);
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        questions.append(request);
        m_widgets.ask(request, std::move(done));
    }
    void chooseSaveFile(const SaveFileRequest& request, std::function<void(QString)> done) override
    {
        savePanels.append(request);
        if (saveAnswers.isEmpty() && realPanels) {
            m_widgets.chooseSaveFile(request, std::move(done));
            return;
        }
        const QString answer = saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
        if (done)
            done(answer);
    }

    QQueue<QStringList> folderAnswers;
    QQueue<QString> saveAnswers;
    bool realPanels = false;
    // Everything asked so far, in order.
    QList<FolderChoiceRequest> folderPanels;
    QList<SaveFileRequest> savePanels;
    QList<QuestionRequest> questions;

private:
    WidgetDialogService m_widgets;
};

} // namespace orvanta::test
