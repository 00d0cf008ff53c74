#pragma once

#include "state/app_state.h"

#include <QFuture>

namespace orvanta {

// The confirmed "Move to Trash" of the results screen: moves `ids` (the marked photos the
// confirmation showed) to the Trash and, once that run has finished, drops the groups left with
// fewer than two photos. The follow-up is tied to the state, not to the view that asked, so it
// happens even when the view is gone by then. While a move runs, nothing new is started.
QFuture<void> removeMarkedThenPrune(AppState& state, const PhotoIDSet& ids);

} // namespace orvanta
