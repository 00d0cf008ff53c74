/*
 * Keeps the current review of an AppState in a slot object found among the state's direct
 * children, created by the first enter or notifier call, while plain lookups and leave never
 * create it.
 */
#include "state/shown_review.h"

#include "state/app_state.h"

namespace orvanta {

namespace {

ShownReviewSlot* existingSlot(const AppState& state)
{
    return state.findChild<ShownReviewSlot*>(QString(), Qt::FindDirectChildrenOnly);
}

ShownReviewSlot* slotOf(AppState& state)
{
    if (ShownReviewSlot* slot = existingSlot(state))
        return slot;
    return new ShownReviewSlot(&state);
}

} // namespace

ShownReview* ShownReview::of(const AppState& state)
{
    const ShownReviewSlot* slot = existingSlot(state);
    return slot ? slot->review : nullptr;
}

void ShownReview::enter(AppState& state, ShownReview* review)
{
    ShownReviewSlot* slot = slotOf(state);
    if (slot->review == review)
        return;
    // Stored before the signal, so a directly connected receiver already reads the new review.
    slot->review = review;
    Q_EMIT slot->changed();
}

void ShownReview::leave(AppState& state, const ShownReview* review)
{
    ShownReviewSlot* slot = existingSlot(state);
    // After enter(A) and enter(B), a late leave(A) changes nothing and B stays.
    if (review && slot && slot->review == review) {
        slot->review = nullptr;
        Q_EMIT slot->changed();
    }
}

ShownReviewSlot* ShownReview::notifier(AppState& state)
{
    return slotOf(state);
}

} // namespace orvanta
