/*
 * Hands out the installed dialog service, or a fallback that cancels at once, inside the call
 * itself.
 */
#include "common/dialog_service.h"

#include <atomic>

namespace orvanta {

namespace {
class CancellingDialogService final : public DialogService {
public:
    void chooseFolders(const FolderChoiceRequest&, std::function<void(QStringList)> done) override
    {
        if (done)
            done({});
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        // Gives -1 when the request names no cancel button, so callers must not index with it
        // unchecked.
        if (done)
            done(request.cancelButton);
    }
};

CancellingDialogService g_cancelling;
std::atomic<DialogService*> g_current = nullptr;
} // namespace

void DialogService::chooseSaveFile(const SaveFileRequest&, std::function<void(QString)> done)
{
    if (done)
        done({});
}

DialogService& DialogService::instance()
{
    // Loaded once, so the null test and the dereference see the same pointer.
    DialogService* service = g_current.load();
    return service ? *service : g_cancelling;
}

void DialogService::setInstance(DialogService* service)
{
    g_current.store(service);
}

} // namespace orvanta
