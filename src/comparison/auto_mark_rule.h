#pragma once

#include "common/json_codec.h"
#include "common/raw_enum.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <span>

namespace orvanta {

// One ordered, switchable rule of the best-photo choice.
struct AutoMarkRule {
    // What the rule rates.
    enum class RuleType {
        source,
        rating,
        sharpness,
        exposure,
        faceQuality,
        dimensions,
        fileSize,
        dateCreated
    };

    QString id;
    RuleType type = RuleType::source;
    std::int64_t priority = 0; // applied in ascending order
    bool isEnabled = true;
    bool preferHigher = true; // false inverts the rating

    friend bool operator==(const AutoMarkRule&, const AutoMarkRule&) = default;

    // One enabled rule per type, in declaration order, priorities 1…8, all preferring higher.
    static QList<AutoMarkRule> defaultRules();
};

inline constexpr EnumText<AutoMarkRule::RuleType> kRuleTypeTexts[] = {
    {AutoMarkRule::RuleType::source, u"source"},
    {AutoMarkRule::RuleType::rating, u"rating"},
    {AutoMarkRule::RuleType::sharpness, u"sharpness"},
    {AutoMarkRule::RuleType::exposure, u"exposure"},
    {AutoMarkRule::RuleType::faceQuality, u"faceQuality"},
    {AutoMarkRule::RuleType::dimensions, u"dimensions"},
    {AutoMarkRule::RuleType::fileSize, u"fileSize"},
    {AutoMarkRule::RuleType::dateCreated, u"dateCreated"},
};
constexpr std::span<const EnumText<AutoMarkRule::RuleType>> enumTexts(AutoMarkRule::RuleType)
{
    return kRuleTypeTexts;
}

QString symbolName(AutoMarkRule::RuleType type);
QString description(AutoMarkRule::RuleType type);
QString directionLabel(bool preferHigher); // "Prefer Higher" / "Prefer Lower"

QJsonObject toJson(const AutoMarkRule& rule);
template <>
Decoded<AutoMarkRule> fromJson<AutoMarkRule>(const QJsonObject& object);

} // namespace orvanta
