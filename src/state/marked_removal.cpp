/*
 * Chains the pruning of small groups to the end of a trash run.
 */
#include "state/marked_removal.h"

namespace orvanta {

QFuture<void> removeMarkedThenPrune(AppState& state, const PhotoIDSet& ids)
{
    if (state.isTrashing())
        return QtFuture::makeReadyFuture();
    // With the state as context, the continuation runs on its thread and is dropped if the state
    // is destroyed first, so the captured reference holds.
    return state.trashMarked(ids).then(&state, [&state](int) { state.removeSmallGroups(); });
}

} // namespace orvanta
