/*
 * Turns names into dates by trying each pattern of a list in order. A match has its captured
 * groups joined into one text, which the pattern's own FixedDateFormat must read completely and
 * whose year must lie in the window; if either fails, the search goes on with the next pattern.
 * The constructor fills both lists, and the two lookup methods only read them. File names and
 * folder names differ in how the groups are joined and in how dots are treated.
 */
#include "organizer/filename_parser_service.h"

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

FilenameParserService::DatePattern pattern(const QString& regex, const QString& format,
                                           const QString& description, QList<int> groups)
{
    // The reader is built from the same format that is stored as text, so the two cannot drift
    // apart.
    FilenameParserService::DatePattern p{QRegularExpression(regex), format, description,
                                         std::move(groups), FixedDateFormat(format)};
    // The patterns are fixed: one that does not compile is a programming error.
    Q_ASSERT_X(p.regex.isValid(), "FilenameParserService", qPrintable(regex));
    // Compiles the expression now instead of at its first match.
    p.regex.optimize();
    return p;
}

// Years that a capture date may have; anything else is a number that only looks like a date.
bool inWindow(const FixedDateFormat::Fields& fields)
{
    // "18991231" is a real calendar date, yet it is dropped here because of its year.
    return fields.year >= 1970 && fields.year <= 2100;
}

// The groups of a match joined with `separator`, skipping groups that took no part.
QString joinedGroups(const QRegularExpressionMatch& match, const QList<int>& groups,
                     QStringView separator)
{
    QString joined;
    for (int index : groups) {
        // Groups after the last captured one, and unmatched ones before it (start -1), would
        // otherwise add a stray separator.
        if (index > match.lastCapturedIndex() || match.capturedStart(index) < 0)
            continue;
        if (!joined.isEmpty())
            joined += separator;
        joined += match.capturedView(index);
    }
    return joined;
}

// The window applies to the year as written, not to the UTC result: at UTC+2, "1970-01-01" is
// accepted although its instant falls in 1969.
std::optional<QDateTime> readInWindow(const FixedDateFormat& reader, QStringView text)
{
    const auto fields = reader.readFields(text);
    if (!fields || !inWindow(*fields))
        return std::nullopt;
    return reader.read(text);
}

} // namespace

FilenameParserService::FilenameParserService()
{
    const QString stamp = u"yyyyMMddHHmmss"_s;
    // Order matters, since the expressions are not anchored and the loose ones also match what the
    // exact ones do. "2024-03-15_14-25-30" must meet the pattern with a time before the date-only
    // one, which would accept it as midnight.
    m_filenamePatterns = {
        pattern(uR"(IMG_(\d{8})_(\d{6}))"_s, stamp, u"iPhone IMG_YYYYMMDD_HHMMSS"_s, {1, 2}),
        pattern(uR"(PXL_(\d{8})_(\d{6}))"_s, stamp, u"Pixel PXL_YYYYMMDD_HHMMSS"_s, {1, 2}),
        pattern(uR"(Screenshot[_ ](\d{4}-\d{2}-\d{2})[_ ]at[_ ](\d{1,2}\.\d{2}\.\d{2}))"_s,
                u"yyyy-MM-ddH.mm.ss"_s, u"macOS Screenshot"_s, {1, 2}),
        pattern(uR"(Screen[_ ]Shot[_ ](\d{4}-\d{2}-\d{2})[_ ]at[_ ](\d{1,2}\.\d{2}\.\d{2}))"_s,
                u"yyyy-MM-ddH.mm.ss"_s, u"macOS Screen Shot"_s, {1, 2}),
        pattern(uR"(IMG-(\d{8})-WA\d+)"_s, u"yyyyMMdd"_s, u"WhatsApp IMG-YYYYMMDD-WA"_s, {1}),
        pattern(uR"((\d{4}-\d{2}-\d{2})[_ ](\d{2}[.-]\d{2}[.-]\d{2}))"_s, u"yyyy-MM-ddHH-mm-ss"_s,
                u"Generic YYYY-MM-DD_HH-MM-SS"_s, {1, 2}),
        pattern(uR"((\d{4}-\d{2}-\d{2}))"_s, u"yyyy-MM-dd"_s, u"Generic YYYY-MM-DD"_s, {1}),
        pattern(uR"((\d{8})_(\d{6}))"_s, stamp, u"Generic YYYYMMDD_HHMMSS"_s, {1, 2}),
        pattern(uR"((\d{8}))"_s, u"yyyyMMdd"_s, u"Generic YYYYMMDD"_s, {1}),
    };
    // The full date comes before the month, or "2024-03-15" would be read as 1 March. `(?:\D|$)`
    // keeps "2024-0315" from passing as March 2024. A season gives only its year, so "Summer 2023
    // Italy" becomes 1 January 2023.
    m_folderPatterns = {
        pattern(uR"(^(\d{4}-\d{2}-\d{2}))"_s, u"yyyy-MM-dd"_s, u"Folder YYYY-MM-DD prefix"_s, {1}),
        pattern(uR"(^(\d{4}-\d{2})(?:\D|$))"_s, u"yyyy-MM"_s, u"Folder YYYY-MM prefix"_s, {1}),
        pattern(
            uR"(^(January|February|March|April|May|June|July|August|September|October|November|December)\s+(\d{4}))"_s,
            u"MMMM yyyy"_s, u"Folder Month YYYY"_s, {1, 2}),
        pattern(uR"(^(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)\s+(\d{4}))"_s, u"MMM yyyy"_s,
                u"Folder Mon YYYY"_s, {1, 2}),
        pattern(uR"((\d{4})$)"_s, u"yyyy"_s, u"Folder trailing YYYY"_s, {1}),
        pattern(uR"(^(?:Spring|Summer|Fall|Autumn|Winter)\s+(\d{4}))"_s, u"yyyy"_s,
                u"Folder Season YYYY"_s, {1}),
    };
}

std::optional<QDateTime> FilenameParserService::dateFromFilename(const QString& filename) const
{
    const qsizetype dot = filename.lastIndexOf(u'.');
    // Needs the extension to be there: without one, "2024-03-15 14.25.30" would lose its seconds
    // and match only as a date.
    const QString stem = dot < 0 ? filename : filename.left(dot);
    for (const DatePattern& p : m_filenamePatterns) {
        const QRegularExpressionMatch match = p.regex.match(stem);
        if (!match.hasMatch())
            continue;
        const QString joined = joinedGroups(match, p.groupIndices, {});
        if (joined.isEmpty())
            continue;
        // The generic pattern accepts "14.25.30" but its format has dashes, so the dashed text is
        // tried first. The screenshot formats have dots: "2024-03-159-05-07" fails there, and the
        // joined "2024-03-159.05.07" is then read as the 15th at 9:05:07.
        QString dashed = joined;
        dashed.replace(u'.', u'-');
        if (auto date = readInWindow(p.reader, dashed))
            return date;
        if (auto date = readInWindow(p.reader, joined))
            return date;
    }
    return std::nullopt;
}

std::optional<QDateTime> FilenameParserService::dateFromFolderName(const QString& folderName) const
{
    for (const DatePattern& p : m_folderPatterns) {
        const QRegularExpressionMatch match = p.regex.match(folderName);
        if (!match.hasMatch())
            continue;
        // One space stands for whatever whitespace the name had, so "March   2024" still fits
        // "MMMM yyyy".
        const QString joined = joinedGroups(match, p.groupIndices, u" ");
        if (joined.isEmpty())
            continue;
        if (auto date = readInWindow(p.reader, joined))
            return date;
    }
    return std::nullopt;
}

} // namespace orvanta
