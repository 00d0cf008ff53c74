/*
 * Supplies the default rules, the icon name and wording of each rule type, and the JSON form of a
 * rule. The defaults follow the order of the enum text table. toJson and fromJson share the same
 * five keys, all of them required on reading, so a key changed in one must change in the other.
 */
#include "comparison/auto_mark_rule.h"

#include "common/uuid_text.h"

using namespace Qt::StringLiterals;

namespace orvanta {

using RuleType = AutoMarkRule::RuleType;

QList<AutoMarkRule> AutoMarkRule::defaultRules()
{
    QList<AutoMarkRule> rules;
    std::int64_t priority = 0;
    // The increment comes first, so priorities start at 1. Ids are fresh on each call, so two
    // default lists do not compare equal.
    for (RuleType type : allCases<RuleType>())
        rules.append(AutoMarkRule{newUuidText(), type, ++priority, true, true});
    return rules;
}

// `source` breaks out to the final return, which also serves values outside the enumeration.
// Without a default label the compiler can warn about a case left out.
QString symbolName(RuleType type)
{
    switch (type) {
    case RuleType::source:
        break;
    case RuleType::rating:
        return u"star"_s;
    case RuleType::sharpness:
        return u"camera.metering.center.weighted"_s;
    case RuleType::exposure:
        return u"sun.max"_s;
    case RuleType::faceQuality:
        return u"face.smiling"_s;
    case RuleType::dimensions:
        return u"arrow.up.left.and.arrow.down.right"_s;
    case RuleType::fileSize:
        return u"internaldrive"_s;
    case RuleType::dateCreated:
        return u"calendar"_s;
    }
    return u"folder"_s;
}

// Apart from the creation date, the wording assumes that higher is preferred; it does not change
// with preferHigher.
QString description(RuleType type)
{
    switch (type) {
    case RuleType::source:
        break;
    case RuleType::rating:
        return u"Prefer photos marked as favorites."_s;
    case RuleType::sharpness:
        return u"Prefer sharper photos based on blur detection score."_s;
    case RuleType::exposure:
        return u"Prefer photos with better exposure levels."_s;
    case RuleType::faceQuality:
        return u"Prefer photos where faces are clearer and better exposed."_s;
    case RuleType::dimensions:
        return u"Prefer photos with higher resolution."_s;
    case RuleType::fileSize:
        return u"Prefer photos with larger file size, which often indicates higher quality."_s;
    case RuleType::dateCreated:
        return u"Prefer photos by creation date \u2014 newer or older depending on preference."_s;
    }
    return u"Prefer photos from the Photos Library over files on disk."_s;
}

QString directionLabel(bool preferHigher)
{
    return preferHigher ? u"Prefer Higher"_s : u"Prefer Lower"_s;
}

QJsonObject toJson(const AutoMarkRule& rule)
{
    QJsonObject o;
    o.insert(u"id"_s, rule.id);
    o.insert(u"type"_s, json::enumValue(rule.type));
    // std::int64_t may be another type than qint64, which would leave the choice of QJsonValue
    // constructor ambiguous.
    o.insert(u"priority"_s, QJsonValue(qint64(rule.priority)));
    o.insert(u"isEnabled"_s, rule.isEnabled);
    o.insert(u"preferHigher"_s, rule.preferHigher);
    return o;
}

template <>
Decoded<AutoMarkRule> fromJson<AutoMarkRule>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    AutoMarkRule rule;
    rule.id = in.required(u"id"_s, json::readString);
    rule.type = in.required(u"type"_s, json::readEnum<RuleType>);
    rule.priority = in.required(u"priority"_s, json::readInt64);
    rule.isEnabled = in.required(u"isEnabled"_s, json::readBool);
    rule.preferHigher = in.required(u"preferHigher"_s, json::readBool);
    // Asked once after all fields, so a partly filled rule is not returned.
    if (!in.ok())
        return std::unexpected(in.error());
    return rule;
}

} // namespace orvanta
