/*
 * Lets browser tests run without real dialogs, decoding or a pointer. ScriptedDialogs stands in as
 * the DialogService instance and answers on the spot, TestThumbnails supplies the services that a
 * browser is built with, and the mouse helpers send events directly to a widget, returning once it
 * has handled them.
 */
#pragma once

#include "common/dialog_service.h"
#include "sources/thumbnail_cache.h"
#include "sources/thumbnail_load_limiter.h"
#include "ui/browse/fake_thumbnail_source.h"
#include "ui/browse/photo_browser_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThreadPool>
#include <QWidget>

#include <memory>

namespace orvanta::test {

// Answers folder choosers with fixed paths and questions with a fixed button, and keeps what
// was asked.
class ScriptedDialogs final : public DialogService {
public:
    ScriptedDialogs() { DialogService::setInstance(this); }
    // Sets null and does not restore an earlier instance, so lifetimes of two such objects must
    // not overlap.
    ~ScriptedDialogs() override { DialogService::setInstance(nullptr); }

    QStringList folders;
    int answer = -1;
    QList<FolderChoiceRequest> folderRequests;
    QList<QuestionRequest> questions;

    void chooseFolders(const FolderChoiceRequest& request,
                       std::function<void(QStringList)> done) override
    {
        // Recorded before done runs, so the request is already there if the callback looks. The
        // answer arrives before this call returns.
        folderRequests.append(request);
        done(folders);
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        questions.append(request);
        done(answer);
    }
};

// The thumbnails of a browser under test: flat colours from a fake source, through a cache,
// limiter and pool of its own.
struct TestThumbnails {
    ThumbnailCache cache{500, 0};
    ThumbnailLoadLimiter limiter;
    QThreadPool pool;
    std::shared_ptr<FakeThumbnailSource> source = std::make_shared<FakeThumbnailSource>();

    PhotoBrowserServices services()
    {
        PhotoBrowserServices services;
        services.tileThumbnails = source;
        services.rowThumbnails = source;
        // Plain pointers to members: this object must outlive whatever uses the services.
        services.thumbnailEnvironment = {&cache, &limiter, &pool};
        return services;
    }
    ~TestThumbnails()
    {
        // The gate opens first, since a load waiting at it would hold its pool thread and
        // waitForDone would not return.
        source->openGate();
        pool.waitForDone();
    }
};

inline void mouse(QWidget* widget, QEvent::Type type, QPoint pos,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    // Qt reports the buttons still down after the event, so a release carries none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, held,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void clickAt(QWidget* widget, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(widget, QEvent::MouseButtonPress, pos, modifiers);
    mouse(widget, QEvent::MouseButtonRelease, pos, modifiers);
}

// As in Qt, the second press arrives as a double-click event in place of a press.
inline void doubleClickAt(QWidget* widget, QPoint pos)
{
    clickAt(widget, pos);
    mouse(widget, QEvent::MouseButtonDblClick, pos);
    mouse(widget, QEvent::MouseButtonRelease, pos);
}

} // namespace orvanta::test
