/*
 * Grants bytes by numbered ticket: a hold waits until its ticket is being served and its bytes
 * fit, then adds them to the count and lets the next ticket be considered. Its destructor gives
 * them back. One mutex guards counters and tickets.
 */
#include "common/memory_budget.h"

#include <algorithm>

namespace orvanta {

MemoryBudget::MemoryBudget(std::int64_t capacity)
    : m_capacity(std::max<std::int64_t>(capacity, 1))
{
}

MemoryBudget::Hold::Hold(MemoryBudget& budget, std::int64_t bytes)
    : m_budget(budget)
    , m_bytes(std::clamp<std::int64_t>(bytes, 0, budget.m_capacity))
{
    std::unique_lock lock(m_budget.m_mutex);
    const std::uint64_t ticket = m_budget.m_nextTicket++;
    // All waiters share one condition variable, so each wake-up rechecks both turn and room.
    m_budget.m_changed.wait(lock, [&] {
        return ticket == m_budget.m_serving && m_budget.m_inUse + m_bytes <= m_budget.m_capacity;
    });
    m_budget.m_inUse += m_bytes;
    m_budget.m_peak = std::max(m_budget.m_peak, m_budget.m_inUse);
    ++m_budget.m_serving;
    lock.unlock();
    // The next in line may fit beside this one.
    m_budget.m_changed.notify_all();
}

MemoryBudget::Hold::~Hold()
{
    {
        std::lock_guard lock(m_budget.m_mutex);
        m_budget.m_inUse -= m_bytes;
    }
    m_budget.m_changed.notify_all();
}

std::int64_t MemoryBudget::inUse() const
{
    std::lock_guard lock(m_mutex);
    return m_inUse;
}

std::int64_t MemoryBudget::peakInUse() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

} // namespace orvanta
