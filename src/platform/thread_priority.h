#pragma once

namespace orvanta {

// Lowers the calling thread's scheduling priority (a nice value of 10, once per thread), so that
// background work such as decoding thumbnails yields to the GUI thread when cores are short.
// Threads the calling thread starts afterwards inherit it.
void lowerCurrentThreadPriority();

} // namespace orvanta
