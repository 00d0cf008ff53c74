#pragma once

namespace orvanta {

// Lowers the scheduling priority of the calling thread to nice 10 (a thread already lower stays
// as it is), for background workers whose CPU the GUI thread, and the helpers it waits for while
// painting, should always win. Threads of a pool keep it for their life, so calling it again on
// the same thread does nothing. Only the calling thread is affected, never the rest of the
// process; a refusal changes nothing.
void runCurrentThreadInBackground();

} // namespace orvanta
