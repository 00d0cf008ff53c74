#pragma once

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace orvanta {

// Runs `call` later on the thread of `context`, through its event queue, keeping the order of
// posts. When `context` is destroyed before the call runs, the call is dropped: a result that
// arrives after its view or run is gone is never written into a destroyed object.
template <class F>
void postTo(QObject* context, F&& call)
{
    if (!context)
        return;
    QMetaObject::invokeMethod(context, std::forward<F>(call), Qt::QueuedConnection);
}

} // namespace orvanta
