/*
 * Turns a finished record into what is shown, named and stored. bestDate and dateSource walk one
 * shared chain of dates, so a date and its badge come from the same entry. cameraShortName
 * shortens make and model while the spaces are still there, then hands the text to
 * sanitizeComponent, and CameraNameCache keeps that result per make and model. toJson and fromJson
 * mirror each other key by key, so a field added to one needs its line in the other.
 */
#include "organizer/file_analysis.h"

#include "organizer/organizer_json.h"

#include <QJsonArray>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

using Source = FileAnalysis::DateSource;

// The dates in the order bestDate consults them.
std::array<std::pair<const std::optional<QDateTime>*, Source>, 7> dateChain(const FileAnalysis& a)
{
    // The entries point into the record, so the array must not outlive it. Dates found in names
    // come before those of the file system.
    return {{
        {&a.exifDateTimeOriginal, Source::exifOriginal},
        {&a.exifCreateDate, Source::exifCreate},
        {&a.exifModifyDate, Source::exifModify},
        {&a.dateFromFilename, Source::parsedFromFilename},
        {&a.dateFromFolderName, Source::parsedFromFolder},
        {&a.fileSystemCreationDate, Source::fileSystemCreation},
        {&a.fileSystemModificationDate, Source::fileSystemModification},
    }};
}

// Marks count as part of the text, so an accent stored as its own scalar stays with its letter.
// Spaces, punctuation, symbols and lone surrogates fall to the default and are refused.
bool isAlphanumeric(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Cuts only spaces and tabs; a line break at either end stays. Text made of blanks alone gives an
// empty result, because the second loop stops at begin.
QString trimmedOfSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// An absent date leaves its key out instead of writing null, which is how fromJson's optional
// reads expect it.
void insertDate(QJsonObject& o, const QString& key, const std::optional<QDateTime>& date)
{
    if (date)
        o.insert(key, json::dateValue(*date));
}

void insertText(QJsonObject& o, const QString& key, const std::optional<QString>& text)
{
    if (text)
        o.insert(key, *text);
}

} // namespace

std::optional<QDateTime> FileAnalysis::bestDate() const
{
    // Each entry is a pointer to an optional, so the test asks whether the field is set, not
    // whether the QDateTime in it is valid.
    for (const auto& [date, source] : dateChain(*this))
        if (*date)
            return *date;
    return std::nullopt;
}

// Gives none exactly when bestDate is absent, since both stop at the first date set.
FileAnalysis::DateSource FileAnalysis::dateSource() const
{
    for (const auto& [date, source] : dateChain(*this))
        if (*date)
            return source;
    return DateSource::none;
}

// Make "Canon" with model "Canon EOS 5D Mark IV" keeps the make once, becomes "Canon EOS 5D MkIV",
// then "Canon 5D MkIV", and leaves as "Canon-5D-MkIV".
QString FileAnalysis::cameraShortName() const
{
    // A make that is present but empty, or holds only signs, gives an empty name here, not
    // "Unknown-Camera".
    if (!cameraModel)
        return cameraMake ? sanitizeComponent(*cameraMake) : u"Unknown-Camera"_s;
    const QString make = cameraMake.value_or(QString());
    QString name = *cameraModel;
    // The make is put in front only when the model already starts with it, whatever the case; this
    // takes the make's own spelling and one space after it. Otherwise the model stands alone:
    // "SONY" with "ILCE-7M3" ends as "A7M3".
    if (!make.isEmpty() && cameraModel->toLower().startsWith(make.toLower()))
        name = make + u' ' + trimmedOfSpacesAndTabs(cameraModel->mid(make.size()));
    // These patterns are case-sensitive and most contain a space, so they must run before
    // sanitizeComponent turns spaces into "-".
    name.replace(u"Mark "_s, u"Mk"_s);
    name.replace(u"MARK "_s, u"Mk"_s);
    name.replace(u"mark "_s, u"Mk"_s);
    name.remove(u"EOS "_s);
    name.replace(u"NIKON "_s, u"Nikon-"_s);
    name.replace(u"ILCE-"_s, u"A"_s);
    return sanitizeComponent(name);
}

// "a/b (1)" first becomes "a-b--1-", then "a-b-1-" and finally "a-b-1".
QString FileAnalysis::sanitizeComponent(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Letters beyond the 16-bit range take two QChars and must be judged and copied together.
        // A surrogate without its partner is looked up alone and becomes "-".
        const bool pair =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t scalar = pair ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
        if (scalar == U'-' || isAlphanumeric(scalar))
            out.append(pair ? text.mid(i, 2) : QString(c));
        else
            out.append(u'-');
        // Steps over the low half of a pair already handled.
        i += pair ? 1 : 0;
    }
    // One pass only halves a run, so it repeats: five "-" become three, then two, then one.
    while (out.contains(u"--"_s))
        out.replace(u"--"_s, u"-"_s);
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && out.at(begin) == u'-')
        ++begin;
    while (end > begin && out.at(end - 1) == u'-')
        --end;
    return out.mid(begin, end - begin);
}

const QString& CameraNameCache::shortName(const FileAnalysis& file)
{
    // An absent text and an empty one give the same key but different names ("Unknown-Camera"
    // against an empty name), so presence picks the hash: 0 for neither, 1 for make, 2 for model,
    // 3 for both.
    const int presence = (file.cameraMake ? 1 : 0) | (file.cameraModel ? 2 : 0);
    const auto key =
        std::make_pair(file.cameraMake.value_or(QString()), file.cameraModel.value_or(QString()));
    auto& names = m_names[presence];
    auto it = names.find(key);
    if (it == names.end())
        it = names.insert(key, file.cameraShortName());
    // The reference points into the hash, and a later call that inserts may move the entry; copy
    // the text to keep it longer.
    return it.value();
}

QJsonObject toJson(const FileAnalysis& a)
{
    QJsonObject o;
    o.insert(u"id"_s, json::uuidValue(a.id));
    o.insert(u"sourceURL"_s, json::urlValue(a.sourceURL));
    o.insert(u"filename"_s, a.filename);
    o.insert(u"fileExtension"_s, a.fileExtension);
    // The cast picks one QJsonValue constructor; where std::int64_t is long and qint64 is long
    // long, the plain value would be ambiguous.
    o.insert(u"fileSize"_s, QJsonValue(qint64(a.fileSize)));
    insertText(o, u"fileHash"_s, a.fileHash);
    insertDate(o, u"exifDateTimeOriginal"_s, a.exifDateTimeOriginal);
    insertDate(o, u"exifCreateDate"_s, a.exifCreateDate);
    insertDate(o, u"exifModifyDate"_s, a.exifModifyDate);
    insertDate(o, u"fileSystemCreationDate"_s, a.fileSystemCreationDate);
    insertDate(o, u"fileSystemModificationDate"_s, a.fileSystemModificationDate);
    insertDate(o, u"dateFromFilename"_s, a.dateFromFilename);
    insertDate(o, u"dateFromFolderName"_s, a.dateFromFolderName);
    insertText(o, u"cameraMake"_s, a.cameraMake);
    insertText(o, u"cameraModel"_s, a.cameraModel);
    // Presence is tested, not the value, so a position on the equator or the prime meridian is
    // still written as 0.
    if (a.gpsLatitude)
        o.insert(u"gpsLatitude"_s, *a.gpsLatitude);
    if (a.gpsLongitude)
        o.insert(u"gpsLongitude"_s, *a.gpsLongitude);
    if (a.pixelWidth)
        o.insert(u"pixelWidth"_s, QJsonValue(qint64(*a.pixelWidth)));
    if (a.pixelHeight)
        o.insert(u"pixelHeight"_s, QJsonValue(qint64(*a.pixelHeight)));
    insertText(o, u"isoValue"_s, a.isoValue);
    insertText(o, u"apertureValue"_s, a.apertureValue);
    insertText(o, u"shutterSpeedValue"_s, a.shutterSpeedValue);
    insertText(o, u"focalLengthValue"_s, a.focalLengthValue);
    // Flags are written even when false, and the sidecar list even when empty, because reading
    // requires their keys.
    o.insert(u"isVideo"_s, a.isVideo);
    o.insert(u"isRAW"_s, a.isRAW);
    o.insert(u"isScreenshot"_s, a.isScreenshot);
    if (a.rawPairURL)
        o.insert(u"rawPairURL"_s, json::urlValue(*a.rawPairURL));
    o.insert(u"sidecarURLs"_s, json::arrayOf(a.sidecarURLs, json::urlValue));
    o.insert(u"isDuplicate"_s, a.isDuplicate);
    if (a.duplicateOf)
        o.insert(u"duplicateOf"_s, json::uuidValue(*a.duplicateOf));
    insertText(o, u"locationCountry"_s, a.locationCountry);
    insertText(o, u"locationCity"_s, a.locationCity);
    insertText(o, u"locationPlace"_s, a.locationPlace);
    return o;
}

template <>
Decoded<FileAnalysis> fromJson<FileAnalysis>(const QJsonObject& object)
{
    // The reader gathers failures while the fields are filled, so the reads need no checks of
    // their own.
    json::ObjectReader in(object);
    FileAnalysis a;
    a.id = in.required(u"id"_s, json::readUuid);
    a.sourceURL = in.required(u"sourceURL"_s, json::readUrl);
    a.filename = in.required(u"filename"_s, json::readString);
    a.fileExtension = in.required(u"fileExtension"_s, json::readString);
    a.fileSize = in.required(u"fileSize"_s, json::readInt64);
    a.fileHash = in.optional(u"fileHash"_s, json::readString);
    a.exifDateTimeOriginal = in.optional(u"exifDateTimeOriginal"_s, json::readDate);
    a.exifCreateDate = in.optional(u"exifCreateDate"_s, json::readDate);
    a.exifModifyDate = in.optional(u"exifModifyDate"_s, json::readDate);
    a.fileSystemCreationDate = in.optional(u"fileSystemCreationDate"_s, json::readDate);
    a.fileSystemModificationDate = in.optional(u"fileSystemModificationDate"_s, json::readDate);
    a.dateFromFilename = in.optional(u"dateFromFilename"_s, json::readDate);
    a.dateFromFolderName = in.optional(u"dateFromFolderName"_s, json::readDate);
    a.cameraMake = in.optional(u"cameraMake"_s, json::readString);
    a.cameraModel = in.optional(u"cameraModel"_s, json::readString);
    a.gpsLatitude = in.optional(u"gpsLatitude"_s, json::readDouble);
    a.gpsLongitude = in.optional(u"gpsLongitude"_s, json::readDouble);
    a.pixelWidth = in.optional(u"pixelWidth"_s, json::readInt64);
    a.pixelHeight = in.optional(u"pixelHeight"_s, json::readInt64);
    a.isoValue = in.optional(u"isoValue"_s, json::readString);
    a.apertureValue = in.optional(u"apertureValue"_s, json::readString);
    a.shutterSpeedValue = in.optional(u"shutterSpeedValue"_s, json::readString);
    a.focalLengthValue = in.optional(u"focalLengthValue"_s, json::readString);
    a.isVideo = in.required(u"isVideo"_s, json::readBool);
    a.isRAW = in.required(u"isRAW"_s, json::readBool);
    a.isScreenshot = in.required(u"isScreenshot"_s, json::readBool);
    a.rawPairURL = in.optional(u"rawPairURL"_s, json::readUrl);
    a.sidecarURLs = in.required(u"sidecarURLs"_s, json::listOf(json::readUrl));
    a.isDuplicate = in.required(u"isDuplicate"_s, json::readBool);
    a.duplicateOf = in.optional(u"duplicateOf"_s, json::readUuid);
    a.locationCountry = in.optional(u"locationCountry"_s, json::readString);
    a.locationCity = in.optional(u"locationCity"_s, json::readString);
    a.locationPlace = in.optional(u"locationPlace"_s, json::readString);
    // The one check for all the reads above; on failure the partly filled record is dropped and
    // the reader's error returned.
    if (!in.ok())
        return std::unexpected(in.error());
    return a;
}

} // namespace orvanta
