#pragma once

#include <cstddef>

namespace orvanta {

// Hands the memory the allocator holds free (after a burst of decodes freed their buffers on
// many threads) back to the system. Takes a few milliseconds: call it off the GUI thread.
void returnFreeHeapMemory();

// Has buffers of 4 MiB and more (decoded images) taken from and given back to the system
// directly. The allocator otherwise raises that bar to the largest buffer freed so far, and
// decoded images freed on many threads then stay behind in the threads' arenas. Smaller free
// memory at the top of a heap goes back only beyond 8 MiB, so that buffers freed and taken
// again file after file stay mapped. For the whole process; call it before the threads start.
void mapLargeBuffers();

// Asks the kernel to back the whole 2 MiB stretches of a large buffer that is about to be
// filled with huge pages. Filling 70 MB of fresh records otherwise costs some 18,000 page
// faults, which on a virtual machine take longer than the copying itself. Only a hint: small
// buffers, or a kernel that declines, change nothing.
void preferHugePages(const void* data, std::size_t bytes);

} // namespace orvanta
