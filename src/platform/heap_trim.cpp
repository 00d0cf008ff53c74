#include "platform/heap_trim.h"

#include <cstdint>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orvanta {

#if defined(__GLIBC__)
namespace {
// glibc's allocator sets itself up at its first use and marks itself ready before it is: two
// first uses at once let the second walk empty bins. Where another allocator stands in for it
// (AddressSanitizer), its first use can be a trim on a pool thread, two of which crashed so.
// One trim while the program loads, before any thread, sets it up first.
[[maybe_unused]] const bool g_allocatorSetUpAtLoad = (malloc_trim(0), true);
} // namespace
#endif

void returnFreeHeapMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void mapLargeBuffers()
{
#if defined(__GLIBC__)
    constexpr int kMapped = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kMapped);
    // A fixed mapping bar also stops the allocator from raising the trim bar with it (to twice
    // the mapping bar), which then stays at 128 KiB: a freed buffer between the two (a file
    // read whole, a container box) gave its pages back at the top of a worker's heap and
    // faulted them in again for the next file, with a TLB flush on every core each time. The
    // allocator's own ratio is kept.
    mallopt(M_TRIM_THRESHOLD, 2 * kMapped);
#endif
}

void preferHugePages(const void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    if (!data || bytes < 2 * kHuge)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace orvanta
