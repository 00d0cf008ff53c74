#pragma once

#include "common/raw_enum.h"

#include <QString>

#include <span>

namespace orvanta {

// The kind of grouping a comparison run does. Kept beside the photo records because every
// group remembers the mode that produced it; the comparison settings use the same type.
enum class ComparisonMode { duplicateFiles, similarPhotos, seriesOfShots };

inline constexpr EnumText<ComparisonMode> kComparisonModeTexts[] = {
    {ComparisonMode::duplicateFiles, u"duplicateFiles"},
    {ComparisonMode::similarPhotos, u"similarPhotos"},
    {ComparisonMode::seriesOfShots, u"seriesOfShots"},
};
constexpr std::span<const EnumText<ComparisonMode>> enumTexts(ComparisonMode)
{
    return kComparisonModeTexts;
}

QString displayName(ComparisonMode mode); // "Duplicate Files", as the Compare menu has it
QString symbolName(ComparisonMode mode);  // the symbol of the mode picker row
QString description(ComparisonMode mode); // the explanation under the mode picker

} // namespace orvanta
