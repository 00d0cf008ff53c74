/*
 * Pins down the default auto-mark rules, the JSON form of a rule and the raw texts of its types.
 * The texts checked in the second test are the ones the coded form stores under "type", so
 * renaming one breaks both the reading of saved rules and these expectations.
 */
#include "comparison/auto_mark_rule.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvanta {
namespace {

using RuleType = AutoMarkRule::RuleType;

TEST(AutoMarkRule, DefaultsAndCodedForm)
{
    const QList<AutoMarkRule> defaults = AutoMarkRule::defaultRules();
    // Stops the test on a wrong count, since the loop indexes both the defaults and the list of
    // types by position.
    ASSERT_EQ(defaults.size(), 8);
    QSet<QString> ids;
    for (qsizetype i = 0; i < defaults.size(); ++i) {
        EXPECT_EQ(defaults[i].type, allCases<RuleType>()[i]);
        // Priorities count from 1 in the order of the enum: the first rule has 1, the eighth 8.
        EXPECT_EQ(defaults[i].priority, i + 1);
        EXPECT_TRUE(defaults[i].isEnabled && defaults[i].preferHigher);
        ids.insert(defaults[i].id);
    }
    EXPECT_EQ(ids.size(), 8);
    EXPECT_NE(AutoMarkRule::defaultRules()[0].id, defaults[0].id) << "fresh ids on every call";

    const AutoMarkRule edited{u"R"_s, RuleType::faceQuality, -3, false, false};
    const QJsonObject coded = toJson(edited);
    // QJsonObject keeps its keys sorted, so the text is alphabetical whatever order the fields are
    // written in.
    EXPECT_EQ(
        QJsonDocument(coded).toJson(QJsonDocument::Compact),
        R"({"id":"R","isEnabled":false,"preferHigher":false,"priority":-3,"type":"faceQuality"})");
    EXPECT_EQ(
        fromJson<AutoMarkRule>(QJsonDocument::fromJson(QJsonDocument(coded).toJson()).object()),
        edited);

    // No key is optional: leaving out any one fails the decoding instead of falling back to a
    // default.
    for (const QString& key : coded.keys()) {
        QJsonObject without = coded;
        without.remove(key);
        EXPECT_FALSE(fromJson<AutoMarkRule>(without).has_value()) << key.toStdString();
    }
    // In turn: wrong case, unknown type, fraction for an integer, text for a bool, null for text.
    const std::pair<QString, QJsonValue> wrong[] = {{u"type"_s, u"Rating"_s},
                                                    {u"type"_s, u"colour"_s},
                                                    {u"priority"_s, 1.5},
                                                    {u"isEnabled"_s, u"true"_s},
                                                    {u"id"_s, QJsonValue::Null}};
    for (const auto& [key, value] : wrong) {
        QJsonObject broken = coded;
        broken.insert(key, value);
        const auto result = fromJson<AutoMarkRule>(broken);
        ASSERT_FALSE(result.has_value()) << key.toStdString();
        EXPECT_EQ(result.error().path, key);
    }
}

TEST(AutoMarkRule, RuleTypeTexts)
{
    EXPECT_EQ(allRawTexts<RuleType>(),
              QStringList({u"source"_s, u"rating"_s, u"sharpness"_s, u"exposure"_s,
                           u"faceQuality"_s, u"dimensions"_s, u"fileSize"_s, u"dateCreated"_s}));
    // Matching is case-sensitive: "fileSize" is a type, "FileSize" is none.
    EXPECT_EQ(fromRaw<RuleType>(u"FileSize"), std::nullopt);
    QSet<QString> symbols;
    for (RuleType type : allCases<RuleType>()) {
        symbols.insert(symbolName(type));
        EXPECT_FALSE(description(type).isEmpty());
    }
    // Two types sharing a symbol would leave fewer than 8 in the set.
    EXPECT_EQ(symbols.size(), 8);
}

} // namespace
} // namespace orvanta
