#pragma once

#include "common/json_codec.h"
#include "common/raw_enum.h"
#include "state/organization_system.h"

#include <QJsonObject>
#include <QString>

#include <span>

namespace orvanta {

// What the plan does when two files would get the same destination.
enum class ConflictResolution { addSuffix, skip, ask };
// Which name-based dates the scan reads, and how the plan treats files without a date.
enum class NoDateStrategy {
    useFileSystemDate,
    moveToNoDateFolder,
    parseFromFilename,
    parseFromFolderName,
    chainAllFallbacks
};
// Over which files the plan counts sequence numbers.
enum class SequenceScope { perDay, perEvent, global };
// A letter-case choice for generated names; it travels with the settings and changes no name.
enum class CaseStyle { lowercase, uppercase, titleCase };
// The separator of generated names: "-", "_" or ".".
enum class SeparatorStyle { hyphen, underscore, dot };
// The grade of a plan warning.
enum class WarningSeverity { info, warning, error };

struct FolderTemplate {
    QString pattern; // folder path with tokens in braces, "/" between levels
    friend bool operator==(const FolderTemplate&, const FolderTemplate&) = default;
};

struct FileTemplate {
    QString pattern; // file name without extension, with tokens in braces
    friend bool operator==(const FileTemplate&, const FileTemplate&) = default;
};

// The organiser's settings: a plain value the wizard edits and the scan, the name templates and
// the plan receive as copies. It validates nothing; its users check what they read.
struct OrganizationConfig {
    enum class OperationMode { copy, move };

    OrganizationSystem system = OrganizationSystem::chronological;
    FolderTemplate folderTemplate{QStringLiteral("{year}/{year}-{month}")};
    FileTemplate fileTemplate{QStringLiteral("{date}_{time}_{camera_short}_{seq}")};
    SeparatorStyle separator = SeparatorStyle::underscore;
    CaseStyle caseStyle = CaseStyle::lowercase;
    bool includeTimeInFilename = true;
    bool includeCameraInFilename = true;
    int sequenceDigits = 4;
    SequenceScope sequenceScope = SequenceScope::perDay;
    OperationMode operationMode = OperationMode::copy;
    bool removeDuplicatesDuringOrganize = true;
    bool keepRAWJPEGPairsTogether = true;
    bool separateVideos = false;
    bool handleSidecars = true;
    bool preserveOriginalFolderAsMetadata = true;
    NoDateStrategy noDateStrategy = NoDateStrategy::chainAllFallbacks;
    ConflictResolution conflictResolution = ConflictResolution::addSuffix;
    double eventTimeGapHours = 2.0;
    double eventLocationGapMeters = 500.0;
    bool deleteEmptyFoldersAfter = true;
    bool verifyIntegrityAfter = true;

    friend bool operator==(const OrganizationConfig&, const OrganizationConfig&) = default;
};

// Every key is written; reading requires every key with a value of its kind, and an
// enumeration text must be one of its cases. Nothing falls back to a default.
QJsonObject toJson(const FolderTemplate& value);
QJsonObject toJson(const FileTemplate& value);
QJsonObject toJson(const OrganizationConfig& config);
template <>
Decoded<FolderTemplate> fromJson<FolderTemplate>(const QJsonObject& object);
template <>
Decoded<FileTemplate> fromJson<FileTemplate>(const QJsonObject& object);
template <>
Decoded<OrganizationConfig> fromJson<OrganizationConfig>(const QJsonObject& object);

inline constexpr EnumText<ConflictResolution> kConflictResolutionTexts[] = {
    {ConflictResolution::addSuffix, u"addSuffix"},
    {ConflictResolution::skip, u"skip"},
    {ConflictResolution::ask, u"ask"},
};
constexpr std::span<const EnumText<ConflictResolution>> enumTexts(ConflictResolution)
{
    return kConflictResolutionTexts;
}

inline constexpr EnumText<NoDateStrategy> kNoDateStrategyTexts[] = {
    {NoDateStrategy::useFileSystemDate, u"useFileSystemDate"},
    {NoDateStrategy::moveToNoDateFolder, u"moveToNoDateFolder"},
    {NoDateStrategy::parseFromFilename, u"parseFromFilename"},
    {NoDateStrategy::parseFromFolderName, u"parseFromFolderName"},
    {NoDateStrategy::chainAllFallbacks, u"chainAllFallbacks"},
};
constexpr std::span<const EnumText<NoDateStrategy>> enumTexts(NoDateStrategy)
{
    return kNoDateStrategyTexts;
}

inline constexpr EnumText<SequenceScope> kSequenceScopeTexts[] = {
    {SequenceScope::perDay, u"perDay"},
    {SequenceScope::perEvent, u"perEvent"},
    {SequenceScope::global, u"global"},
};
constexpr std::span<const EnumText<SequenceScope>> enumTexts(SequenceScope)
{
    return kSequenceScopeTexts;
}

inline constexpr EnumText<CaseStyle> kCaseStyleTexts[] = {
    {CaseStyle::lowercase, u"lowercase"},
    {CaseStyle::uppercase, u"uppercase"},
    {CaseStyle::titleCase, u"titleCase"},
};
constexpr std::span<const EnumText<CaseStyle>> enumTexts(CaseStyle)
{
    return kCaseStyleTexts;
}

inline constexpr EnumText<SeparatorStyle> kSeparatorStyleTexts[] = {
    {SeparatorStyle::hyphen, u"hyphen"},
    {SeparatorStyle::underscore, u"underscore"},
    {SeparatorStyle::dot, u"dot"},
};
constexpr std::span<const EnumText<SeparatorStyle>> enumTexts(SeparatorStyle)
{
    return kSeparatorStyleTexts;
}

inline constexpr EnumText<WarningSeverity> kWarningSeverityTexts[] = {
    {WarningSeverity::info, u"info"},
    {WarningSeverity::warning, u"warning"},
    {WarningSeverity::error, u"error"},
};
constexpr std::span<const EnumText<WarningSeverity>> enumTexts(WarningSeverity)
{
    return kWarningSeverityTexts;
}

inline constexpr EnumText<OrganizationConfig::OperationMode> kOperationModeTexts[] = {
    {OrganizationConfig::OperationMode::copy, u"copy"},
    {OrganizationConfig::OperationMode::move, u"move"},
};
constexpr std::span<const EnumText<OrganizationConfig::OperationMode>>
enumTexts(OrganizationConfig::OperationMode)
{
    return kOperationModeTexts;
}

} // namespace orvanta
