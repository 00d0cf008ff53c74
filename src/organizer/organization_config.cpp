/*
 * Turns the organiser's settings into JSON objects and back. Writing builds one object per value,
 * with the two templates nested as objects of their own and enumerations stored through
 * json::enumValue. Reading sends every key of an object through one json::ObjectReader and asks it
 * once, at the end, whether all went well, so a partly read value is never handed out. The key
 * strings of both directions must match, since a key renamed on one side only makes written
 * settings unreadable.
 */
#include "organizer/organization_config.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// Reads at 64 bits and narrows only after the range check, so 3000000000 gives an error instead of
// a wrapped int. An error from readInt64 itself is passed on unchanged.
Decoded<int> readInt(const QJsonValue& value, const QString& path)
{
    auto wide = json::readInt64(value, path);
    if (!wide)
        return std::unexpected(wide.error());
    // Both limits are still accepted: 2147483647 passes and 2147483648 does not.
    if (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return std::unexpected(json::invalidValue(path, u"the number is out of range"_s));
    return int(*wide);
}

} // namespace

QJsonObject toJson(const FolderTemplate& value)
{
    return QJsonObject{{u"pattern"_s, value.pattern}};
}

QJsonObject toJson(const FileTemplate& value)
{
    return QJsonObject{{u"pattern"_s, value.pattern}};
}

template <>
Decoded<FolderTemplate> fromJson<FolderTemplate>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    // The record is built even when the key cannot be read, so it may be returned only after ok()
    // has been asked.
    FolderTemplate value{in.required(u"pattern"_s, json::readString)};
    if (!in.ok())
        return std::unexpected(in.error());
    return value;
}

template <>
Decoded<FileTemplate> fromJson<FileTemplate>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    FileTemplate value{in.required(u"pattern"_s, json::readString)};
    if (!in.ok())
        return std::unexpected(in.error());
    return value;
}

QJsonObject toJson(const OrganizationConfig& c)
{
    // A new setting needs a line here and its counterpart in fromJson below; with only the reading
    // side, freshly written settings would be refused for the missing key.
    QJsonObject o;
    o.insert(u"system"_s, json::enumValue(c.system));
    o.insert(u"folderTemplate"_s, toJson(c.folderTemplate));
    o.insert(u"fileTemplate"_s, toJson(c.fileTemplate));
    o.insert(u"separator"_s, json::enumValue(c.separator));
    o.insert(u"caseStyle"_s, json::enumValue(c.caseStyle));
    o.insert(u"includeTimeInFilename"_s, c.includeTimeInFilename);
    o.insert(u"includeCameraInFilename"_s, c.includeCameraInFilename);
    o.insert(u"sequenceDigits"_s, c.sequenceDigits);
    o.insert(u"sequenceScope"_s, json::enumValue(c.sequenceScope));
    o.insert(u"operationMode"_s, json::enumValue(c.operationMode));
    o.insert(u"removeDuplicatesDuringOrganize"_s, c.removeDuplicatesDuringOrganize);
    o.insert(u"keepRAWJPEGPairsTogether"_s, c.keepRAWJPEGPairsTogether);
    o.insert(u"separateVideos"_s, c.separateVideos);
    o.insert(u"handleSidecars"_s, c.handleSidecars);
    o.insert(u"preserveOriginalFolderAsMetadata"_s, c.preserveOriginalFolderAsMetadata);
    o.insert(u"noDateStrategy"_s, json::enumValue(c.noDateStrategy));
    o.insert(u"conflictResolution"_s, json::enumValue(c.conflictResolution));
    o.insert(u"eventTimeGapHours"_s, c.eventTimeGapHours);
    o.insert(u"eventLocationGapMeters"_s, c.eventLocationGapMeters);
    o.insert(u"deleteEmptyFoldersAfter"_s, c.deleteEmptyFoldersAfter);
    o.insert(u"verifyIntegrityAfter"_s, c.verifyIntegrityAfter);
    return o;
}

template <>
Decoded<OrganizationConfig> fromJson<OrganizationConfig>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    // Starts with the struct's defaults, but each field is then assigned from its own key, so none
    // of them remains in a value that is returned.
    OrganizationConfig c;
    c.system = in.required(u"system"_s, json::readEnum<OrganizationSystem>);
    c.folderTemplate = in.required(u"folderTemplate"_s, json::readRecord<FolderTemplate>);
    c.fileTemplate = in.required(u"fileTemplate"_s, json::readRecord<FileTemplate>);
    c.separator = in.required(u"separator"_s, json::readEnum<SeparatorStyle>);
    c.caseStyle = in.required(u"caseStyle"_s, json::readEnum<CaseStyle>);
    c.includeTimeInFilename = in.required(u"includeTimeInFilename"_s, json::readBool);
    c.includeCameraInFilename = in.required(u"includeCameraInFilename"_s, json::readBool);
    // Only the fit into an int is checked. Zero or a negative number of digits gets through, so
    // whoever uses the field has to check it.
    c.sequenceDigits = in.required(u"sequenceDigits"_s, readInt);
    c.sequenceScope = in.required(u"sequenceScope"_s, json::readEnum<SequenceScope>);
    c.operationMode =
        in.required(u"operationMode"_s, json::readEnum<OrganizationConfig::OperationMode>);
    c.removeDuplicatesDuringOrganize =
        in.required(u"removeDuplicatesDuringOrganize"_s, json::readBool);
    c.keepRAWJPEGPairsTogether = in.required(u"keepRAWJPEGPairsTogether"_s, json::readBool);
    c.separateVideos = in.required(u"separateVideos"_s, json::readBool);
    c.handleSidecars = in.required(u"handleSidecars"_s, json::readBool);
    c.preserveOriginalFolderAsMetadata =
        in.required(u"preserveOriginalFolderAsMetadata"_s, json::readBool);
    c.noDateStrategy = in.required(u"noDateStrategy"_s, json::readEnum<NoDateStrategy>);
    c.conflictResolution = in.required(u"conflictResolution"_s, json::readEnum<ConflictResolution>);
    c.eventTimeGapHours = in.required(u"eventTimeGapHours"_s, json::readDouble);
    c.eventLocationGapMeters = in.required(u"eventLocationGapMeters"_s, json::readDouble);
    c.deleteEmptyFoldersAfter = in.required(u"deleteEmptyFoldersAfter"_s, json::readBool);
    c.verifyIntegrityAfter = in.required(u"verifyIntegrityAfter"_s, json::readBool);
    // One check covers all the reads above, and a failure in one of them discards the whole
    // configuration.
    if (!in.ok())
        return std::unexpected(in.error());
    return c;
}

} // namespace orvanta
