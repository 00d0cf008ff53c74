/*
 * Maps comparison methods and auto-mark rule types to fixed English labels through one switch per
 * enum, touching no shared state.
 */
#include "comparison/display_names.h"

namespace orvanta {

QString displayName(ComparisonMethod method)
{
    switch (method) {
    case ComparisonMethod::bitmaps:
        // Leaving the switch shares the final return with values outside the enum, so the function
        // has a result on every path. With no default label, a compiler can still warn about a new
        // enumerator lacking a case.
        break;
    case ComparisonMethod::histograms:
        return QStringLiteral("Histograms");
    case ComparisonMethod::subjects:
        return QStringLiteral("Subjects");
    }
    return QStringLiteral("Bitmaps");
}

QString displayName(AutoMarkRule::RuleType type)
{
    using RuleType = AutoMarkRule::RuleType;
    switch (type) {
    case RuleType::source:
        return QStringLiteral("Source");
    case RuleType::rating:
        return QStringLiteral("Rating");
    case RuleType::sharpness:
        return QStringLiteral("Sharpness");
    case RuleType::exposure:
        return QStringLiteral("Exposure");
    case RuleType::faceQuality:
        return QStringLiteral("Face Quality");
    case RuleType::dimensions:
        return QStringLiteral("Dimensions");
    case RuleType::fileSize:
        return QStringLiteral("File Size");
    case RuleType::dateCreated:
        break;
    }
    return QStringLiteral("Date Created");
}

} // namespace orvanta
