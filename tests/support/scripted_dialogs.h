#pragma once

#include "common/dialog_service.h"

#include <QList>
#include <QStringList>

namespace orvanta::test {

// A dialog service that answers at once, so no test blocks on a panel or an alert: every question
// with one button index, every folder panel with one list of paths, every save panel with one path.
// It keeps what was asked and is the installed service for its lifetime. Like the real services,
// it takes a request without a callback.
class ScriptedDialogs final : public DialogService {
public:
    explicit ScriptedDialogs(int answer = -1, QStringList folders = {})
        : answer(answer)
        , folders(std::move(folders))
    {
        DialogService::setInstance(this);
    }
    ~ScriptedDialogs() override { DialogService::setInstance(nullptr); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void chooseFolders(const FolderChoiceRequest& request,
                       std::function<void(QStringList)> done) override
    {
        folderRequests.append(request);
        if (done)
            done(folders);
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        questions.append(request);
        if (done)
            done(answer);
    }
    void chooseSaveFile(const SaveFileRequest& request, std::function<void(QString)> done) override
    {
        saveRequests.append(request);
        if (done)
            done(savePath);
    }

    int answer;
    QStringList folders;
    QString savePath; // empty: the save panel is cancelled
    QList<QuestionRequest> questions;
    QList<FolderChoiceRequest> folderRequests;
    QList<SaveFileRequest> saveRequests;
};

} // namespace orvanta::test
