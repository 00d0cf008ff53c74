/*
 * Holds the decisions and wording of the results screen as functions that keep no state of their
 * own. stateInputs() reduces AppState to three flags and chooseState() picks the page from them,
 * so the choice can be made without an AppState. The rest turns counts, times, phases and
 * categories into display text, or tells which controls and layouts apply.
 */
#include "ui/review/results_presentation.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"
#include "state/app_state.h"

#include <QLocale>

#include <cmath>

namespace orvanta::results {

// The order of the tests is the precedence: a comparison running while old groups are still stored
// gives progress, not normal.
State chooseState(const StateInputs& inputs)
{
    if (inputs.isComparing)
        return State::progress;
    if (inputs.isReviewingSmartCleanup)
        return State::review;
    if (inputs.hasGroups)
        return State::normal;
    return State::empty;
}

StateInputs stateInputs(const AppState& state)
{
    return {.isComparing = state.isComparing(),
            .isReviewingSmartCleanup = state.isReviewingSmartCleanup(),
            .hasGroups = !state.groups().isEmpty()};
}

QString formatETA(double seconds)
{
    // Cuts off and does not round, so 59.9 seconds reads "59s" and never "60s".
    const auto part = [](double value) { return static_cast<long long>(std::trunc(value)); };
    // Must come before the conversions, as casting infinity or NaN to an integer is undefined.
    if (!std::isfinite(seconds))
        return QStringLiteral("0s");
    if (seconds < 60)
        return QStringLiteral("%1s").arg(part(seconds));
    if (seconds < 3600)
        return QStringLiteral("%1m %2s").arg(part(seconds / 60)).arg(part(std::fmod(seconds, 60)));
    // Seconds are dropped from an hour up. For 3725, 3725 / 3600 gives 1 and the remaining 125 /
    // 60 gives 2, so the text is "1h 2m"; 125 alone gives "2m 5s".
    return QStringLiteral("%1h %2m")
        .arg(part(seconds / 3600))
        .arg(part(std::fmod(seconds, 3600) / 60));
}

QString progressDetailText(const QString& phase, int processed, int total)
{
    const QLocale locale;
    // The unit hangs on the exact phase text, including the single ellipsis character. If the
    // wording changes where the phase is set, it must change here too, or the pairs are labelled
    // as photos.
    const QString unit = phase == QStringLiteral("Comparing pairs…") ? QStringLiteral("comparisons")
                                                                     : QStringLiteral("photos");
    // One arg() call fills all three places. The locale groups the digits, so in English 1500 of
    // 20000 reads "1,500 of 20,000 photos".
    return QStringLiteral("%1 of %2 %3")
        .arg(locale.toString(processed), locale.toString(total), unit);
}

QString phaseText(const QString& phase)
{
    return phase.isEmpty() ? QStringLiteral("Preparing comparison…") : phase;
}

QString reviewCategoryLabel(SmartCleanupReviewCategory category)
{
    // There is no default case, so compilers that check enum switches can point out a category
    // added without a label. The empty string is for values outside the enum.
    switch (category) {
    case SmartCleanupReviewCategory::duplicates:
        return QStringLiteral("Duplicates");
    case SmartCleanupReviewCategory::similar:
        return QStringLiteral("Similar");
    case SmartCleanupReviewCategory::blurry:
        return QStringLiteral("Blurry");
    case SmartCleanupReviewCategory::screenshots:
        return QStringLiteral("Screenshots");
    case SmartCleanupReviewCategory::livePhotos:
        return QStringLiteral("Live Photos");
    case SmartCleanupReviewCategory::largeVideos:
        return QStringLiteral("Large Videos");
    }
    return {};
}

const QList<ViewModeSegment>& viewModeSegments()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const QList<ViewModeSegment> segments = {
        {ResultViewMode::allInOne, QStringLiteral("All in One"),
         QStringLiteral("rectangle.grid.2x2")},
        {ResultViewMode::oneByOne, QStringLiteral("One by One"), QStringLiteral("rectangle")},
        {ResultViewMode::faceToFace, QStringLiteral("Face to Face"),
         QStringLiteral("rectangle.split.2x1")},
        {ResultViewMode::swipe, QStringLiteral("Swipe"), QStringLiteral("hand.draw")},
    };
    return segments;
}

bool showsMatchingSlider(bool reviewing, SmartCleanupReviewCategory category, ComparisonMode mode)
{
    // Only one argument counts at a time: a review looks at the category and ignores the mode, so
    // reviewing blurry photos gives false even in similarPhotos mode.
    return reviewing ? category == SmartCleanupReviewCategory::similar
                     : mode == ComparisonMode::similarPhotos;
}

bool reviewShowsGroups(SmartCleanupReviewCategory category)
{
    return category == SmartCleanupReviewCategory::duplicates ||
           category == SmartCleanupReviewCategory::similar;
}

QString groupCountText(qsizetype groups)
{
    return counted(groups, u"group", u"groups");
}

QString photoCountText(qsizetype photos)
{
    return QString::number(photos) + QStringLiteral(" photos");
}

QString markedText(qsizetype marked, std::int64_t totalSize)
{
    // The footer hides its button below one marked photo and does not ask for this text then; the
    // check covers other callers.
    if (marked < 1)
        return QStringLiteral("No photos marked");
    return QStringLiteral("%1 marked (%2) — Move to Trash")
        .arg(marked)
        .arg(ByteCountFormatter::string(totalSize));
}

} // namespace orvanta::results
