#pragma once

#include "common/dialog_service.h"

#include <QList>
#include <QStringList>

namespace orvanta::test {

// A dialog service that answers at once, so no test blocks on a panel or an alert: every question
// with one button index, every folder panel with one list of paths. It keeps what was asked and is
// the installed service for its lifetime.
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
        done(folders);
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        questions.append(request);
        done(answer);
    }

    int answer;
    QStringList folders;
    QList<QuestionRequest> questions;
    QList<FolderChoiceRequest> folderRequests;
};

} // namespace orvanta::test
