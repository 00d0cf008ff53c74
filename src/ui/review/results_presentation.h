#pragma once

#include "model/comparison_mode.h"
#include "state/screen.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace orvanta {

class AppState;

// What the results screen shows, as plain functions of what it reads from AppState, so that
// they can be tested without widgets.
namespace results {

// The four states of the screen, chosen in this order of precedence.
enum class State { progress, review, normal, empty };

struct StateInputs {
    bool isComparing = false;
    bool isReviewingSmartCleanup = false;
    bool hasGroups = false;
};
State chooseState(const StateInputs& inputs);
StateInputs stateInputs(const AppState& state);

// "42s", "3m 25s", "25h 1m": every part truncated toward zero, hours never wrapped into days.
QString formatETA(double seconds);
// "1,234 of 5,678 photos" in the locale's grouped digits; "comparisons" while the phase is
// "Comparing pairs…".
QString progressDetailText(const QString& phase, int processed, int total);
// The phase line: the phase, or "Preparing comparison…" while there is none.
QString phaseText(const QString& phase);

QString reviewCategoryLabel(SmartCleanupReviewCategory category);

struct ViewModeSegment {
    ResultViewMode mode;
    QString title;
    QString symbol;
};
const QList<ViewModeSegment>& viewModeSegments();

// Whether the matching-level slider stands above the review.
bool showsMatchingSlider(bool reviewing, SmartCleanupReviewCategory category, ComparisonMode mode);
// Whether the review of a category shows groups (and with them the view-mode picker and the
// footer); the other categories have screens of their own.
bool reviewShowsGroups(SmartCleanupReviewCategory category);

// The footer's texts; counts in plain digits.
QString groupCountText(qsizetype groups);
QString photoCountText(qsizetype photos);
// "No photos marked" below one, else "3 marked (12.3 MB) — Move to Trash".
QString markedText(qsizetype marked, std::int64_t totalSize);

} // namespace results
} // namespace orvanta
