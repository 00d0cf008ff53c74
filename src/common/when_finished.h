#pragma once

#include "common/post_to.h"

#include <QCoreApplication>
#include <QFuture>
#include <QThread>

#include <utility>

namespace orvanta {

// Calls `call` with the result of `future` on the GUI thread once it is ready, unless `context`
// (an object of the GUI thread) is gone by then: a view closed before its answer arrived drops
// the answer. Safe when the context dies first, which QFuture::then(context, …) is not here.
//
// The answer waits in the context's own queue, so that one still queued when the context goes is
// dropped with it, while the context is destroyed. Queued at the application object instead, an
// answer still waiting when the application ended was dropped by Qt's last clean-up while it
// held the lock of the queue; an answer that owned a future watcher (whose destructor takes that
// lock) then left the process waiting on itself after its windows closed.
template <class T, class F>
void whenFinished(QFuture<T> future, QObject* context, F call)
{
    auto box = PostBox::to(context);
    (void)future.then([box = std::move(box), call = std::move(call)](T value) mutable {
        auto answer = [call = std::move(call), value = std::move(value)]() mutable {
            call(std::move(value));
        };
        if (box->post(std::move(answer)))
            return;
        // The context is gone: what the answer holds is let go on the GUI thread, as it was made
        // for it.
        if (QCoreApplication* application = QCoreApplication::instance();
            application && QThread::currentThread() != application->thread())
            postTo(application, [dropped = std::move(answer)] {});
    });
}

} // namespace orvanta
