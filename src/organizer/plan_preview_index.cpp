/*
 * Sorts a plan's moves into the rows each preview filter shows, in one pass, and then answers row
 * counts and row lookups from that result. An index stores positions rather than moves, so it
 * holds good only for the plan it was built from, with its moves unchanged. Rows passed to
 * `moveAt` must lie below the count `moveRowCount` gives for the same mode, as in `filteredMoves`.
 */
#include "organizer/plan_preview_index.h"

#include <QSet>

namespace orvanta {

QString toRaw(PreviewFilterMode mode)
{
    switch (mode) {
    case PreviewFilterMode::all:
        return QStringLiteral("All");
    case PreviewFilterMode::conflicts:
        return QStringLiteral("Conflicts");
    case PreviewFilterMode::duplicates:
        return QStringLiteral("Duplicates");
    case PreviewFilterMode::noDate:
        return QStringLiteral("No Date");
    }
    return {};
}

PlanPreviewIndex PlanPreviewIndex::build(const OrganizationPlan& plan)
{
    PlanPreviewIndex index;
    // Gathered before the moves are walked, so a move named by two conflicts still gets one row.
    QSet<QUrl> affected;
    for (const PlanConflict& conflict : plan.conflicts)
        for (const QUrl& url : conflict.affectedFiles)
            affected.insert(url);
    for (int i = 0; i < plan.moves.size(); ++i) {
        const PlannedMove& move = plan.moves.at(i);
        if (!affected.isEmpty() && affected.contains(move.sourceURL))
            index.conflictRows.append(i);
        if (!move.analysis.bestDate())
            index.noDateRows.append(i);
        if (move.isIncluded)
            ++index.includedCount;
    }
    // Counts files, not groups: removals of 2 and 3 copies add up to 5.
    for (const PlannedDuplicateRemoval& removal : plan.duplicatesToRemove)
        index.duplicateCopies += removal.removing.size();
    return index;
}

qsizetype PlanPreviewIndex::moveRowCount(const OrganizationPlan& plan, PreviewFilterMode mode) const
{
    switch (mode) {
    case PreviewFilterMode::all:
        return plan.moves.size();
    case PreviewFilterMode::conflicts:
        return conflictRows.size();
    case PreviewFilterMode::duplicates:
        return 0;
    case PreviewFilterMode::noDate:
        return noDateRows.size();
    }
    return 0;
}

// With `conflictRows` {2, 5}, row 1 under `conflicts` gives move 5.
int PlanPreviewIndex::moveAt(PreviewFilterMode mode, int row) const
{
    switch (mode) {
    case PreviewFilterMode::conflicts:
        return conflictRows.at(row);
    case PreviewFilterMode::noDate:
        return noDateRows.at(row);
    // Under `all`, row and position coincide; `duplicates` also lands here, but its row count of 0
    // leaves no valid row to ask for.
    default:
        return row;
    }
}

QList<PlannedMove> filteredMoves(const OrganizationPlan* plan, PreviewFilterMode mode)
{
    if (!plan)
        return {};
    const PlanPreviewIndex index = PlanPreviewIndex::build(*plan);
    QList<PlannedMove> moves;
    const qsizetype count = index.moveRowCount(*plan, mode);
    moves.reserve(count);
    for (int row = 0; row < count; ++row)
        moves.append(plan->moves.at(index.moveAt(mode, row)));
    return moves;
}

} // namespace orvanta
