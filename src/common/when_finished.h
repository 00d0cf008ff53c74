#pragma once

#include "common/post_to.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>

#include <utility>

namespace orvanta {

// Calls `call` with the result of `future` on the GUI thread once it is ready, unless `context`
// (an object of the GUI thread) is gone by then: a view closed before its answer arrived drops
// the answer. Safe when the context dies first, which QFuture::then(context, …) is not here.
template <class T, class F>
void whenFinished(QFuture<T> future, QObject* context, F call)
{
    const QPointer<QObject> guard(context);
    (void)future.then([guard, call = std::move(call)](T value) mutable {
        postTo(QCoreApplication::instance(),
               [guard, call = std::move(call), value = std::move(value)]() mutable {
                   if (guard)
                       call(std::move(value));
               });
    });
}

} // namespace orvanta
