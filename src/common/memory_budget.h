#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvanta {

// A number of bytes that work holding large buffers (whole decoded images) shares out, so that
// as many run side by side as fit rather than a fixed few. A hold waits until its bytes fit
// beside those held already; one larger than the whole budget is cut down to it, and so runs
// alone. Holds are admitted in the order they asked, so a large one is never passed over for
// ever by a stream of small ones. Thread-safe.
class MemoryBudget {
public:
    explicit MemoryBudget(std::int64_t capacity);
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    class Hold {
    public:
        // Waits until `bytes` are granted; they go back when the hold ends.
        Hold(MemoryBudget& budget, std::int64_t bytes);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        std::int64_t bytes() const { return m_bytes; }

    private:
        MemoryBudget& m_budget;
        std::int64_t m_bytes;
    };

    std::int64_t capacity() const { return m_capacity; }
    // Bytes granted to holds now, and the most ever granted at once.
    std::int64_t inUse() const;
    std::int64_t peakInUse() const;

private:
    const std::int64_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_inUse = 0;
    std::int64_t m_peak = 0;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_serving = 0;
};

} // namespace orvanta
