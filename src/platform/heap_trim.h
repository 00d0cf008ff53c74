#pragma once

namespace orvanta {

// Hands the memory the allocator holds free (after a burst of decodes freed their buffers on
// many threads) back to the system. Takes a few milliseconds: call it off the GUI thread.
void returnFreeHeapMemory();

} // namespace orvanta
