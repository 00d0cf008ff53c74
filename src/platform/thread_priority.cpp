#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr int kBackgroundNice = 10;

} // namespace

void runCurrentThreadInBackground()
{
    // Linux keeps a nice value per thread: PRIO_PROCESS with a thread id sets that thread's only.
    thread_local const bool lowered = [] {
        const int result = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
        return result == 0;
    }();
    static_cast<void>(lowered);
}

} // namespace orvanta
