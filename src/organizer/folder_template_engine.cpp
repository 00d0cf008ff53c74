/*
 * Builds folder paths and file names by replacing tokens in template text with a file's values,
 * then cleaning the result. Order matters: separator conversion has to see the braces, and
 * character cleaning has to come after token replacement because braces are among the characters
 * it replaces. generateFilename runs that whole chain for a name and adds option handling,
 * fallbacks and the extension. For a folder path the steps are separate calls: convertUnderscores,
 * applyFolderTokens, then sanitizeFolderPath. No call keeps anything for the next one.
 */
#include "organizer/folder_template_engine.h"

#include "common/local_clock.h"

#include <QLocale>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// The characters that never reach a generated name; "/", ":", ".", "-" and "_" are not here.
bool isInvalidCharacter(QChar c)
{
    // The literal ends in a null character, so both searches stop at `end - 1`; otherwise U+0000
    // would count as an invalid character.
    static constexpr char16_t kInvalid[] = u"'\"&()[]{}!@#$%^*+=|\\<>?;,`~";
    return std::find(std::begin(kInvalid), std::end(kInvalid) - 1, c.unicode()) !=
           std::end(kInvalid) - 1;
}

// Replaces every occurrence of `token`; the value is worked out only when the token appears.
template <class F>
void replaceToken(QString& text, const QString& token, F&& value)
{
    if (text.contains(token))
        text.replace(token, value());
}

// The minus sign takes up one place of the width: padded(-5, 4) pads "5" to three digits and gives
// "-005". A longer number is not cut, so padded(12345, 4) stays "12345".
QString padded(qint64 value, int digits)
{
    const QString number = QString::number(std::llabs(value));
    const int width = std::max(0, digits - (value < 0 ? 1 : 0));
    return (value < 0 ? u"-"_s : QString()) + number.rightJustified(width, u'0');
}

QString twoDigits(int value)
{
    return padded(value, 2);
}

// Spaces and unsafe characters become `s`, runs of `s` collapse to one.
QString replaceUnsafe(const QString& text, QChar s)
{
    QString out = text;
    for (QChar& c : out)
        if (c == u' ' || isInvalidCharacter(c))
            c = s;
    // One pass is not enough, because replacing goes on behind the text it has just inserted:
    // "____" becomes "__" and then "_". Each pass shortens the text, so the loop ends. Runs of
    // other separator characters stay as they are.
    const QString pair(2, s);
    while (out.contains(pair))
        out.replace(pair, QString(s));
    return out;
}

QString trimmed(const QString& text, auto isTrimmed)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    // Stopping at `begin` keeps the two ends from crossing when the whole text is trimmed away;
    // the result is then empty.
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Cuts at the last dot, so "a.tar.gz" gives "a.tar". A name whose one dot comes first, such as
// ".hidden", gives an empty text.
QString withoutExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

} // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. It only describes tokens: a new one also needs its replacement in applyFolderTokens.
const QList<FolderTemplateEngine::TokenInfo>& FolderTemplateEngine::folderTokens()
{
    static const QList<TokenInfo> tokens{
        {u"{year}"_s, u"4-digit year"_s, u"2019"_s},
        {u"{month}"_s, u"2-digit month"_s, u"07"_s},
        {u"{month_name}"_s, u"Full month name"_s, u"July"_s},
        {u"{month_short}"_s, u"3-letter month"_s, u"Jul"_s},
        {u"{day}"_s, u"2-digit day"_s, u"15"_s},
        {u"{date}"_s, u"Full date YYYY-MM-DD"_s, u"2019-07-15"_s},
        {u"{camera_make}"_s, u"Camera manufacturer"_s, u"Canon"_s},
        {u"{camera_model}"_s, u"Camera model"_s, u"EOS-5D-Mark-IV"_s},
        {u"{camera_short}"_s, u"Shortened camera ID"_s, u"Canon-5DMkIV"_s},
        {u"{location_country}"_s, u"Country name"_s, u"Australia"_s},
        {u"{location_city}"_s, u"City name"_s, u"Sydney"_s},
        {u"{location_place}"_s, u"Specific place name"_s, u"Bondi-Beach"_s},
        {u"{event}"_s, u"Auto-detected event name"_s, u"Birthday-Party"_s},
        {u"{media_type}"_s, u"Photos or Videos"_s, u"Photos"_s},
        {u"{file_type}"_s, u"RAW, JPEG, HEIC, etc."_s, u"RAW"_s},
    };
    return tokens;
}

// The replacements for these are in applyFileTokens. File templates may use the folder tokens as
// well, since generateFilename applies both sets.
const QList<FolderTemplateEngine::TokenInfo>& FolderTemplateEngine::fileTokens()
{
    static const QList<TokenInfo> tokens{
        {u"{time}"_s, u"Time HH-MM-SS"_s, u"14-23-01"_s},
        {u"{datetime}"_s, u"Date and time"_s, u"2019-07-15_14-23-01"_s},
        {u"{seq}"_s, u"Sequence number"_s, u"0001"_s},
        {u"{original_name}"_s, u"Original filename without extension"_s, u"DSC_0001"_s},
        {u"{width}"_s, u"Image width pixels"_s, u"6000"_s},
        {u"{height}"_s, u"Image height pixels"_s, u"4000"_s},
        {u"{iso}"_s, u"ISO value"_s, u"400"_s},
        {u"{aperture}"_s, u"Aperture"_s, u"f2.8"_s},
        {u"{shutter}"_s, u"Shutter speed"_s, u"1-250"_s},
        {u"{focal}"_s, u"Focal length"_s, u"50mm"_s},
    };
    return tokens;
}

QChar FolderTemplateEngine::separatorCharacter(SeparatorStyle style)
{
    switch (style) {
    case SeparatorStyle::hyphen:
        return u'-';
    case SeparatorStyle::dot:
        return u'.';
    case SeparatorStyle::underscore:
        break;
    }
    // Underscore leaves the switch to end up here, so a value outside the enumeration also yields
    // a usable separator.
    return u'_';
}

QString FolderTemplateEngine::convertUnderscores(const QString& text,
                                                 const OrganizationConfig& config)
{
    if (config.separator == SeparatorStyle::underscore)
        return text;
    const QChar s = separatorCharacter(config.separator);
    QString out = text;
    // Token names contain underscores themselves. With the hyphen style "{year}_{month_name}"
    // becomes "{year}-{month_name}"; converting inside the braces would leave a token that no
    // replacement recognises.
    bool inToken = false;
    for (QChar& c : out) {
        if (c == u'{')
            inToken = true;
        else if (c == u'}')
            inToken = false;
        else if (c == u'_' && !inToken)
            c = s;
    }
    return out;
}

// Uses the same wall-clock conversion as applyFolderTokens, so "{datetime}" and "{date}" name the
// same day for one file.
QString FolderTemplateEngine::formatDate(const QDateTime& date)
{
    const QDate day = localWallClock(date).date();
    return padded(day.year(), 4) + u'-' + twoDigits(day.month()) + u'-' + twoDigits(day.day());
}

// Tokens are replaced in sequence on one growing text, so an inserted value is itself searched by
// the replacements that follow.
QString FolderTemplateEngine::applyFolderTokens(const QString& text, const FileAnalysis& file,
                                                const DetectedEvent* event)
{
    QString out = text;
    // Without a brace there can be no token, so the date lookup is skipped too.
    if (!out.contains(u'{'))
        return out;
    const std::optional<QDateTime> best = file.bestDate();
    const QDate day = best ? localWallClock(*best).date() : QDate();
    // The leading underscore stays or goes with the separator: sanitizeFolderPath trims "_No-Date"
    // to "No-Date" under the underscore style and leaves it whole under the hyphen style.
    const QString year = best ? padded(day.year(), 4) : u"_No-Date"_s;
    const QString month = best ? twoDigits(day.month()) : u"00"_s;
    const QString dayText = best ? twoDigits(day.day()) : u"00"_s;
    out.replace(u"{year}"_s, year);
    out.replace(u"{month}"_s, month);
    replaceToken(out, u"{month_name}"_s, [&] {
        return best ? QLocale().monthName(day.month(), QLocale::LongFormat) : u"Unknown"_s;
    });
    replaceToken(out, u"{month_short}"_s, [&] {
        return best ? QLocale().monthName(day.month(), QLocale::ShortFormat) : u"Unk"_s;
    });
    out.replace(u"{day}"_s, dayText);
    // Without a date this is a single marker rather than the joined parts, which would read
    // "_No-Date-00-00".
    out.replace(u"{date}"_s, best ? year + u'-' + month + u'-' + dayText : u"_No-Date"_s);
    replaceToken(out, u"{camera_make}"_s, [&] {
        return file.cameraMake ? FileAnalysis::sanitizeComponent(*file.cameraMake) : u"Unknown"_s;
    });
    replaceToken(out, u"{camera_model}"_s, [&] {
        return file.cameraModel ? FileAnalysis::sanitizeComponent(*file.cameraModel) : u"Unknown"_s;
    });
    replaceToken(out, u"{camera_short}"_s, [&] { return file.cameraShortName(); });
    // An unknown location leaves nothing behind. "{year}/{location_city}/{month}" then gives
    // "2019//07", and sanitizeFolderPath drops the empty level to make "2019/07".
    out.replace(u"{location_country}"_s, file.locationCountry.value_or(QString()));
    out.replace(u"{location_city}"_s, file.locationCity.value_or(QString()));
    out.replace(u"{location_place}"_s, file.locationPlace.value_or(QString()));
    // A name the user edited wins over the suggested one. Without an event the token vanishes,
    // which is what happens in file names, as generateFilename passes none.
    replaceToken(out, u"{event}"_s, [&] {
        if (!event)
            return QString();
        return FileAnalysis::sanitizeComponent(
            event->userEditedName.value_or(event->suggestedName));
    });
    out.replace(u"{media_type}"_s, file.isVideo ? u"Videos"_s : u"Photos"_s);
    // The RAW flag is tested before the extension, so it decides whatever the extension says. An
    // extension not listed is used in capitals: "webp" gives "WEBP".
    replaceToken(out, u"{file_type}"_s, [&] {
        if (file.isRAW)
            return u"RAW"_s;
        const QString extension = file.fileExtension.toLower();
        if (extension == u"jpg"_s || extension == u"jpeg"_s)
            return u"JPEG"_s;
        if (extension == u"heic"_s || extension == u"heif"_s)
            return u"HEIC"_s;
        if (extension == u"png"_s)
            return u"PNG"_s;
        if (extension == u"tiff"_s || extension == u"tif"_s)
            return u"TIFF"_s;
        if (extension == u"mov"_s || extension == u"mp4"_s || extension == u"m4v"_s)
            return u"Video"_s;
        return extension.toUpper();
    });
    return out;
}

// Cleaning the whole path before splitting works because "/" is not an invalid character. With
// hyphens, "2019/ Trip (Rome) /.." becomes "2019/-Trip-Rome-/.." and ends as "2019/Trip-Rome".
QString FolderTemplateEngine::sanitizeFolderPath(const QString& path,
                                                 const OrganizationConfig& config)
{
    const QChar s = separatorCharacter(config.separator);
    QStringList kept;
    for (const QString& piece : replaceUnsafe(path, s).split(u'/', Qt::SkipEmptyParts)) {
        // Trimming has to come before the dot tests: "-..-" turns into ".." only once its hyphens
        // are gone.
        const QString component = trimmed(piece, [s](QChar c) { return c == s; });
        // Nothing may step out of the destination or name it twice.
        if (component.isEmpty() || component == u"."_s || component == u".."_s)
            continue;
        kept.append(component);
    }
    return kept.join(u'/');
}

// The sequence number is padded but not shortened: with four digits 7 gives "0007" and 12345 stays
// whole.
QString FolderTemplateEngine::applyFileTokens(const QString& text, const FileAnalysis& file,
                                              int sequenceNumber, const OrganizationConfig& config)
{
    QString out = text;
    if (!out.contains(u'{'))
        return out;
    const std::optional<QDateTime> best = file.bestDate();
    const QTime clock = best ? localWallClock(*best).time() : QTime(0, 0);
    const QString time = twoDigits(clock.hour()) + u'-' + twoDigits(clock.minute()) + u'-' +
                         twoDigits(clock.second());
    out.replace(u"{time}"_s, time);
    // "{date}" does not match inside "{datetime}" because of its closing brace, so running
    // applyFolderTokens first leaves this token intact.
    replaceToken(out, u"{datetime}"_s,
                 [&] { return best ? formatDate(*best) + u'_' + time : u"_No-Date_00-00-00"_s; });
    // At most ten digits: a stored setting never builds an absurd width.
    replaceToken(out, u"{seq}"_s,
                 [&] { return padded(sequenceNumber, std::clamp(config.sequenceDigits, 1, 10)); });
    // The extension is cut off here because generateFilename appends it again at the end.
    replaceToken(out, u"{original_name}"_s,
                 [&] { return FileAnalysis::sanitizeComponent(withoutExtension(file.filename)); });
    // Missing values get a fixed text, so the name keeps its shape. The values below go in as they
    // are; generateFilename turns a slash in them into the separator afterwards.
    out.replace(u"{width}"_s, file.pixelWidth ? QString::number(*file.pixelWidth) : u"0"_s);
    out.replace(u"{height}"_s, file.pixelHeight ? QString::number(*file.pixelHeight) : u"0"_s);
    out.replace(u"{iso}"_s, file.isoValue.value_or(u"0"_s));
    out.replace(u"{aperture}"_s, file.apertureValue.value_or(u"f0"_s));
    out.replace(u"{shutter}"_s, file.shutterSpeedValue.value_or(u"0"_s));
    out.replace(u"{focal}"_s, file.focalLengthValue.value_or(u"0mm"_s));
    return out;
}

QString FolderTemplateEngine::generateFilename(const QString& fileTemplate,
                                               const FileAnalysis& file, int sequenceNumber,
                                               const OrganizationConfig& config)
{
    QString text = fileTemplate;
    // "{datetime}" is reduced to its date rather than removed. The "{date}" put in its place is
    // filled in by applyFolderTokens below.
    if (!config.includeTimeInFilename) {
        text.remove(u"{time}"_s);
        text.replace(u"{datetime}"_s, u"{date}"_s);
    }
    if (!config.includeCameraInFilename) {
        text.remove(u"{camera_short}"_s);
        text.remove(u"{camera_make}"_s);
        text.remove(u"{camera_model}"_s);
    }
    // Removed tokens leave their separators behind: "{date}_{time}_{original_name}" without the
    // time is "{date}__{original_name}" and is tidied to "{date}_{original_name}". This happens
    // before values go in, so punctuation inside values is not touched. A mixed pair keeps its
    // first character.
    if (!config.includeTimeInFilename || !config.includeCameraInFilename) {
        for (const QString& pair :
             {u"__"_s, u"--"_s, u".."_s, u"_-"_s, u"-_"_s, u"_."_s, u"._"_s, u"-."_s, u".-"_s}) {
            while (text.contains(pair))
                text.replace(pair, QString(pair.at(0)));
        }
        text = trimmed(text, [](QChar c) { return c == u'_' || c == u'-' || c == u'.'; });
    }
    // Has to run before the tokens are replaced, so that it changes the template's underscores and
    // not those in a file's own values.
    text = convertUnderscores(text, config);
    text = applyFolderTokens(text, file, nullptr);
    text = applyFileTokens(text, file, sequenceNumber, config);

    const QChar s = separatorCharacter(config.separator);
    // A file name is one component: a slash from the template is a separator like any other.
    text.replace(u'/', s);
    // An unknown token loses its braces here: with underscores "{foo}" becomes "_foo_" and then
    // "foo".
    text = trimmed(replaceUnsafe(text, s), [s](QChar c) { return c == s; });
    // A leading dot would hide the file from the user and from later scans.
    while (text.startsWith(u'.'))
        text.remove(0, 1);
    // Reached when the template yields nothing, for instance "{event}" alone.
    if (text.isEmpty())
        text = FileAnalysis::sanitizeComponent(withoutExtension(file.filename));
    if (text.isEmpty())
        text = u"file"_s;
    // Appended after cleaning, so its dot is not trimmed away when the separator is a dot. A file
    // without an extension gets no trailing dot.
    const QString extension = file.fileExtension.toLower();
    return extension.isEmpty() ? text : text + u'.' + extension;
}

} // namespace orvanta
