/*
 * Keeps the user's answer for a library folder and asks for it when none is stored. A request
 * first reads status(); a settled state goes straight to the handler on the calling thread.
 * Otherwise the handler joins a shared queue, the first in line opens the dialog on the GUI
 * thread, and the answer is handed to the whole queue.
 */
#include "platform/photos/photo_authorization.h"

#include "common/dialog_service.h"
#include "common/user_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <mutex>
#include <vector>

namespace orvanta {

// Held by shared_ptr in the object and in the dialog's callbacks, so a prompt can outlive the
// object that opened it. The mutex guards both other fields.
struct PhotoAuthorization::Pending {
    std::mutex mutex;
    bool asking = false;
    std::vector<std::function<void(PhotoAuthorizationStatus)>> handlers;
};

namespace {

// An answer given for another folder, or any text but the two known ones, counts as no answer.
PhotoAuthorizationStatus storedAnswer(const QString& root)
{
    if (UserDefaults::stringValue(PhotoAuthorization::kAccessFolderKey) != root)
        return PhotoAuthorizationStatus::notDetermined;
    const QString answer = UserDefaults::stringValue(PhotoAuthorization::kAccessKey);
    if (answer == QLatin1String("authorized"))
        return PhotoAuthorizationStatus::authorized;
    if (answer == QLatin1String("denied"))
        return PhotoAuthorizationStatus::denied;
    return PhotoAuthorizationStatus::notDetermined;
}

void runOnGuiThread(std::function<void()> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace

PhotoAuthorization::PhotoAuthorization(QString libraryRoot)
    : m_root(std::move(libraryRoot))
    , m_pending(std::make_shared<Pending>())
{
}

QString PhotoAuthorization::promptText(const QString& libraryRoot)
{
    return QStringLiteral("Allow Orvanta to access the photos in %1?")
        .arg(QDir::toNativeSeparators(libraryRoot));
}

PhotoAuthorizationStatus PhotoAuthorization::status() const
{
    // Checked before the settings, so a missing folder is restricted even with a stored yes.
    if (!QFileInfo(m_root).isDir())
        return PhotoAuthorizationStatus::restricted;
    return storedAnswer(m_root);
}

void PhotoAuthorization::request(std::function<void(PhotoAuthorizationStatus)> handler)
{
    const PhotoAuthorizationStatus now = status();
    if (now != PhotoAuthorizationStatus::notDetermined) {
        handler(now);
        return;
    }
    {
        // Queueing and testing the flag under one lock means a handler either joins the open
        // prompt or starts one.
        std::lock_guard lock(m_pending->mutex);
        m_pending->handlers.push_back(std::move(handler));
        if (m_pending->asking)
            return;
        m_pending->asking = true;
    }
    runOnGuiThread([pending = m_pending, root = m_root] {
        QuestionRequest question;
        question.title = QStringLiteral("Photos Library");
        question.text = promptText(root);
        // The callback below reads button positions: 0 denies, 1 allows, any other index stores
        // nothing and leaves the answer notDetermined.
        question.buttons = {QStringLiteral("Don't Allow"), QStringLiteral("Allow")};
        question.defaultButton = 1;
        question.cancelButton = 0;
        DialogService::instance().ask(question, [pending, root](int index) {
            PhotoAuthorizationStatus answer = PhotoAuthorizationStatus::notDetermined;
            if (index == 0 || index == 1) {
                answer = index == 1 ? PhotoAuthorizationStatus::authorized
                                    : PhotoAuthorizationStatus::denied;
                UserDefaults::setValue(kAccessKey, index == 1 ? QStringLiteral("authorized")
                                                              : QStringLiteral("denied"));
                UserDefaults::setValue(kAccessFolderKey, root);
                UserDefaults::sync();
            }
            std::vector<std::function<void(PhotoAuthorizationStatus)>> handlers;
            {
                std::lock_guard lock(pending->mutex);
                handlers.swap(pending->handlers);
                pending->asking = false;
            }
            // Called after unlocking, because a handler may call request() again and the mutex is
            // not recursive.
            for (auto& h : handlers)
                h(answer);
        });
    });
}

} // namespace orvanta
