/*
 * Checks that work posted from another thread waits for the event loop of its context object, and
 * that it is discarded if that object dies first.
 */
#include "common/post_to.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

namespace orvanta {
namespace {

TEST(PostTo, RunsQueuedOnTheContextThreadAndIsDroppedWithTheContext)
{
    QObject context;
    bool ran = false;
    QThread worker;
    worker.start();
    QObject* onWorker = new QObject;
    onWorker->moveToThread(&worker);
    // The blocking call returns after postTo has run on the worker, so the check below sees a
    // queued call and not one that is yet to be posted.
    QMetaObject::invokeMethod(
        onWorker, [&] { postTo(&context, [&] { ran = true; }); }, Qt::BlockingQueuedConnection);
    EXPECT_FALSE(ran) << "queued, not run inline";
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
    // A QObject is deleted on the thread it belongs to, and the worker's loop must still run for
    // that, so this comes before quit.
    QMetaObject::invokeMethod(
        onWorker, [onWorker] { delete onWorker; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();

    bool dropped = true;
    auto* gone = new QObject;
    postTo(gone, [&] { dropped = false; });
    // Deleting the receiver removes its pending events, so the loop run below finds nothing to
    // call.
    delete gone;
    QCoreApplication::processEvents();
    EXPECT_TRUE(dropped);
}

} // namespace
} // namespace orvanta
