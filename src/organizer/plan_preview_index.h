#pragma once

#include "organizer/organization_plan.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace orvanta {

// The preview's filters; the raw text is the segment's label.
enum class PreviewFilterMode { all, conflicts, duplicates, noDate };

inline constexpr PreviewFilterMode kPreviewFilterModes[] = {
    PreviewFilterMode::all, PreviewFilterMode::conflicts, PreviewFilterMode::duplicates,
    PreviewFilterMode::noDate};

QString toRaw(PreviewFilterMode mode);

// What the preview needs of a plan beyond the plan itself, worked out once per plan (off the GUI
// thread for a large one): the positions of the moves each filter lists, in plan order, and the
// number of included moves.
struct PlanPreviewIndex {
    QList<int> conflictRows; // moves whose source a conflict names, each once
    QList<int> noDateRows;   // moves whose file has no date at all
    std::int64_t includedCount = 0;
    std::int64_t duplicateCopies = 0; // copies the duplicate removals send to the Trash

    static PlanPreviewIndex build(const OrganizationPlan& plan);

    // The number of move rows `mode` lists (none for duplicates, which lists groups).
    qsizetype moveRowCount(const OrganizationPlan& plan, PreviewFilterMode mode) const;
    // The position in the plan's moves of the `row`-th move that `mode` lists.
    int moveAt(PreviewFilterMode mode, int row) const;
};

// The moves `mode` lists, in plan order.
QList<PlannedMove> filteredMoves(const OrganizationPlan* plan, PreviewFilterMode mode);

} // namespace orvanta
