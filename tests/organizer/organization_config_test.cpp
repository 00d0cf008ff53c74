/*
 * Pins down the JSON form of OrganizationConfig: the names and default values it writes, and what
 * it refuses to read. The first test also checks that decoding gives back an equal object. The
 * other two start from the complete default object and change one key at a time, so a refusal can
 * be traced to that key.
 */
#include "organizer/organization_config.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace orvanta {
namespace {

TEST(OrganizationConfigTest, DefaultCodesEveryFieldAndReadsBackEqual)
{
    const OrganizationConfig config;
    const QJsonObject o = toJson(config);
    // Every one of the 21 keys is checked below, so a field added to the JSON fails here until it
    // gets a check of its own.
    EXPECT_EQ(o.size(), 21);
    EXPECT_EQ(o["system"].toString(), "chronological");
    EXPECT_EQ(o["folderTemplate"].toObject()["pattern"].toString(), "{year}/{year}-{month}");
    EXPECT_EQ(o["fileTemplate"].toObject()["pattern"].toString(),
              "{date}_{time}_{camera_short}_{seq}");
    EXPECT_EQ(o["separator"].toString(), "underscore");
    EXPECT_EQ(o["caseStyle"].toString(), "lowercase");
    EXPECT_TRUE(o["includeTimeInFilename"].toBool());
    EXPECT_TRUE(o["includeCameraInFilename"].toBool());
    EXPECT_EQ(o["sequenceDigits"].toInt(), 4);
    EXPECT_EQ(o["sequenceScope"].toString(), "perDay");
    EXPECT_EQ(o["operationMode"].toString(), "copy");
    EXPECT_TRUE(o["removeDuplicatesDuringOrganize"].toBool());
    EXPECT_TRUE(o["keepRAWJPEGPairsTogether"].toBool());
    EXPECT_FALSE(o["separateVideos"].toBool());
    EXPECT_TRUE(o["handleSidecars"].toBool());
    EXPECT_TRUE(o["preserveOriginalFolderAsMetadata"].toBool());
    EXPECT_EQ(o["noDateStrategy"].toString(), "chainAllFallbacks");
    EXPECT_EQ(o["conflictResolution"].toString(), "addSuffix");
    EXPECT_EQ(o["eventTimeGapHours"].toDouble(), 2.0);
    EXPECT_EQ(o["eventLocationGapMeters"].toDouble(), 500.0);
    EXPECT_TRUE(o["deleteEmptyFoldersAfter"].toBool());
    EXPECT_TRUE(o["verifyIntegrityAfter"].toBool());

    const auto decoded = fromJson<OrganizationConfig>(o);
    // ASSERT, because reading *decoded after a failure is undefined behaviour.
    ASSERT_TRUE(decoded.has_value()) << decoded.error().userMessage().toStdString();
    EXPECT_EQ(*decoded, config);

    // Each value set here differs from its default, so a decoder that skipped one of these keys
    // and kept the default would be caught.
    OrganizationConfig edited;
    edited.system = OrganizationSystem::eventBased;
    edited.separator = SeparatorStyle::dot;
    edited.sequenceDigits = 7;
    edited.operationMode = OrganizationConfig::OperationMode::move;
    edited.noDateStrategy = NoDateStrategy::moveToNoDateFolder;
    edited.eventLocationGapMeters = 1234.5;
    EXPECT_EQ(fromJson<OrganizationConfig>(toJson(edited)), edited);
}

// A missing key is never filled in from the defaults, and the error must name the key that was
// removed.
TEST(OrganizationConfigTest, EveryKeyIsRequired)
{
    const QJsonObject full = toJson(OrganizationConfig{});
    for (const QString& key : full.keys()) {
        QJsonObject missing = full;
        missing.remove(key);
        const auto decoded = fromJson<OrganizationConfig>(missing);
        // Has to stop the test on failure, since error() may be called only when there is no
        // value.
        ASSERT_FALSE(decoded.has_value()) << key.toStdString();
        EXPECT_EQ(decoded.error().reason, DecodeError::Reason::missingKey);
        EXPECT_EQ(decoded.error().path, key);
    }
}

// Nothing is converted or rounded: "4" and 4.5 are no digit count, and 1 is no boolean. Enum codes
// must match exactly, so "Underscore" fails where "underscore" is right. A template has to be an
// object whose pattern is text, hence the bare string, the empty object and the numeric pattern.
TEST(OrganizationConfigTest, WrongKindsAndUnknownCasesFail)
{
    const struct {
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"noDateStrategy", "moveToNoDate"},
        {"system", "Flat Chronological"},
        {"separator", "Underscore"},
        {"sequenceDigits", 4.5},
        {"sequenceDigits", "4"},
        {"eventTimeGapHours", "2"},
        {"handleSidecars", 1},
        {"folderTemplate", "{year}"},
        {"fileTemplate", QJsonObject{}},
        {"folderTemplate", QJsonObject{{"pattern", 3}}},
    };
    for (const auto& c : cases) {
        QJsonObject o = toJson(OrganizationConfig{});
        // insert() replaces the valid value, so the key is still present and only its content can
        // cause the refusal.
        o.insert(c.key, c.value);
        EXPECT_FALSE(fromJson<OrganizationConfig>(o).has_value()) << c.key;
    }
}

} // namespace
} // namespace orvanta
