#include "platform/thread_priority.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr int kBackgroundNice = 10;

} // namespace

void runCurrentThreadInBackground()
{
    // Linux keeps a nice value per thread: PRIO_PROCESS with a thread id sets that thread's only.
    // A thread already running lower (the whole program started with nice) is left as it is.
    thread_local const bool lowered = [] {
        const auto thread = static_cast<id_t>(gettid());
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, thread);
        if (errno != 0 || current >= kBackgroundNice)
            return false;
        return setpriority(PRIO_PROCESS, thread, kBackgroundNice) == 0;
    }();
    static_cast<void>(lowered);
}

} // namespace orvanta
