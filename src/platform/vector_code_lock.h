#pragma once

namespace orvanta {

// True when every compile and free of the image library's run-time vector code in this process
// passes through one lock, so its vector paths are safe to use from many threads at once.
bool vectorCodeIsLocked();

} // namespace orvanta
