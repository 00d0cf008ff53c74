#pragma once

#include "comparison/auto_mark_rule.h"
#include "comparison/comparison_settings.h"
#include "model/comparison_mode.h"

#include <QString>

namespace orvanta {

// The names a person reads for the cases that are stored by their identifiers.
QString displayName(ComparisonMode mode);         // "Duplicate Files", as the Compare menu has it
QString displayName(ComparisonMethod method);     // "Bitmaps", "Histograms", "Subjects"
QString displayName(AutoMarkRule::RuleType type); // "Face Quality"

} // namespace orvanta
