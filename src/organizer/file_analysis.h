#pragma once

#include "common/json_codec.h"
#include "common/raw_enum.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace orvanta {

// The organiser's record of one media file of the folder being organised: its attributes, its
// metadata, the dates read from its names, and what later phases of the scan add (content
// hash, duplicate marks, RAW partner, sidecars). A plain value; dates are UTC.
struct FileAnalysis {
    // Where bestDate came from; the text is the badge the preview shows.
    enum class DateSource {
        exifOriginal,
        exifCreate,
        exifModify,
        fileSystemCreation,
        fileSystemModification,
        parsedFromFilename,
        parsedFromFolder,
        none
    };

    QUuid id;
    QUrl sourceURL;
    QString filename;      // last path component as on disk
    QString fileExtension; // lower case
    std::int64_t fileSize = 0;
    std::optional<QString> fileHash; // lower-case SHA-256 text
    std::optional<QDateTime> exifDateTimeOriginal;
    std::optional<QDateTime> exifCreateDate;
    std::optional<QDateTime> exifModifyDate;
    std::optional<QDateTime> fileSystemCreationDate;
    std::optional<QDateTime> fileSystemModificationDate;
    std::optional<QDateTime> dateFromFilename;
    std::optional<QDateTime> dateFromFolderName;
    std::optional<QString> cameraMake;
    std::optional<QString> cameraModel;
    std::optional<double> gpsLatitude;  // degrees, south negative
    std::optional<double> gpsLongitude; // degrees, west negative
    std::optional<std::int64_t> pixelWidth;
    std::optional<std::int64_t> pixelHeight;
    std::optional<QString> isoValue;
    std::optional<QString> apertureValue;
    std::optional<QString> shutterSpeedValue;
    std::optional<QString> focalLengthValue;
    bool isVideo = false;
    bool isRAW = false;
    bool isScreenshot = false;
    std::optional<QUrl> rawPairURL;
    QList<QUrl> sidecarURLs;
    bool isDuplicate = false;
    std::optional<QUuid> duplicateOf;
    std::optional<QString> locationCountry;
    std::optional<QString> locationCity;
    std::optional<QString> locationPlace;

    friend bool operator==(const FileAnalysis&, const FileAnalysis&) = default;

    // The first present of the EXIF original, create and modify dates, the dates read from the
    // file and folder names, and the file system's creation and modification dates.
    std::optional<QDateTime> bestDate() const;
    DateSource dateSource() const;
    // A compact camera name for file and folder names; "Unknown-Camera" without make and model.
    QString cameraShortName() const;

    // The text made safe as one path component: every scalar that is not a letter, mark, digit
    // or "-" becomes "-", runs of "-" collapse and "-" is trimmed from both ends. May be empty.
    static QString sanitizeComponent(const QString& text);
};

// cameraShortName of many records, worked out once per make and model.
class CameraNameCache {
public:
    const QString& shortName(const FileAnalysis& file);

private:
    // By which of make and model are present, then by their texts.
    QHash<std::pair<QString, QString>, QString> m_names[4];
};

// Absent optional fields are left out; reading requires id, sourceURL, filename,
// fileExtension, fileSize, isVideo, isRAW, isScreenshot, sidecarURLs and isDuplicate.
QJsonObject toJson(const FileAnalysis& analysis);
template <>
Decoded<FileAnalysis> fromJson<FileAnalysis>(const QJsonObject& object);

inline constexpr EnumText<FileAnalysis::DateSource> kDateSourceTexts[] = {
    {FileAnalysis::DateSource::exifOriginal, u"exifOriginal"},
    {FileAnalysis::DateSource::exifCreate, u"exifCreate"},
    {FileAnalysis::DateSource::exifModify, u"exifModify"},
    {FileAnalysis::DateSource::fileSystemCreation, u"fileSystemCreation"},
    {FileAnalysis::DateSource::fileSystemModification, u"fileSystemModification"},
    {FileAnalysis::DateSource::parsedFromFilename, u"parsedFromFilename"},
    {FileAnalysis::DateSource::parsedFromFolder, u"parsedFromFolder"},
    {FileAnalysis::DateSource::none, u"none"},
};
constexpr std::span<const EnumText<FileAnalysis::DateSource>> enumTexts(FileAnalysis::DateSource)
{
    return kDateSourceTexts;
}

} // namespace orvanta
