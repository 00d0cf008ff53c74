#pragma once

namespace orvanta {

// The result of one smart-cleanup analysis. The application state only keeps it and drops it
// when the photos it was computed from change; the analysis fills in its contents.
// Deliberately without equality: every assignment is announced.
struct CleanupSummary {};

} // namespace orvanta
