#pragma once

#include "comparison/auto_mark_rule.h"
#include "comparison/comparison_settings.h"
#include "model/comparison_mode.h"

#include <QString>

namespace orvanta {

// The names a person reads for the cases that are stored by their identifiers (the modes
// have theirs beside their type).
QString displayName(ComparisonMethod method);     // "Bitmaps", "Histograms", "Subjects"
QString displayName(AutoMarkRule::RuleType type); // "Face Quality"

} // namespace orvanta
