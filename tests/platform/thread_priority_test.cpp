/*
 * Lowers a worker thread's priority twice and compares nice values there and on the test's own
 * thread. The join comes before the checks, so the worker has finished writing the shared ints
 * when they are read.
 */
#include "platform/thread_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace orvanta {
namespace {

int niceOfThisThread()
{
    // On Linux a thread id given with PRIO_PROCESS selects that one thread's nice value.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
}

TEST(ThreadPriority, LowersOnlyTheCallingThreadOnce)
{
    const int before = niceOfThisThread();
    int worker = before;
    int again = before;
    std::thread([&] {
        runCurrentThreadInBackground();
        worker = niceOfThisThread();
        runCurrentThreadInBackground();
        again = niceOfThisThread();
    }).join();
    EXPECT_GE(worker, 10);
    EXPECT_GE(worker, before);
    EXPECT_EQ(again, worker) << "a second call lowers nothing more";
    EXPECT_EQ(niceOfThisThread(), before) << "the rest of the process keeps its priority";
}

} // namespace
} // namespace orvanta
