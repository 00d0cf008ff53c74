/*
 * Shares a range out through one atomic counter: the caller and its helpers run the same loop,
 * each claiming the next stretch until none is left.
 */
#include "common/shared_stretches.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace orvanta {

void forEachStretch(qsizetype count, qsizetype stretch, int helpers,
                    const std::function<void(qsizetype, qsizetype, qsizetype)>& work)
{
    const qsizetype stretches = stretchCount(count, std::max<qsizetype>(1, stretch));
    std::atomic<qsizetype> next = 0;
    const auto take = [&] {
        for (qsizetype k = next++; k < stretches; k = next++)
            work(k, k * stretch, std::min(count, (k + 1) * stretch));
    };
    // Declared after the counter and the lambda, so the threads are joined before what they refer
    // to is destroyed.
    std::vector<std::jthread> threads;
    const qsizetype wanted = std::min<qsizetype>(helpers, stretches - 1);
    for (qsizetype h = 0; h < wanted; ++h)
        threads.emplace_back(take);
    take();
}

} // namespace orvanta
