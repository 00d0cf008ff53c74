#include "sources/left_out_file.h"

#include "common/plural.h"

#include <QLocale>
#include <QMap>

#include <algorithm>

namespace orvanta {

QString leftOutReasonText(LeftOutFile::Reason reason)
{
    switch (reason) {
    case LeftOutFile::Reason::belowMinimumSize:
        return QStringLiteral("below the minimum size in the import settings");
    case LeftOutFile::Reason::screenshot:
        return QStringLiteral("screenshots, which the import settings skip");
    case LeftOutFile::Reason::notAPhotoType:
        return QStringLiteral("not a photo or video");
    case LeftOutFile::Reason::skippedBySettings:
        return QStringLiteral("a kind of file the import settings skip");
    case LeftOutFile::Reason::unreadable:
        return QStringLiteral("could not be read (no permission, damaged or gone)");
    case LeftOutFile::Reason::pathTooLong:
        return QStringLiteral("path longer than 4,096 bytes, which no program can open");
    case LeftOutFile::Reason::alreadyListed:
        return QStringLiteral("already in the list");
    case LeftOutFile::Reason::livePhotoMovie:
        return QStringLiteral("the movie of a Live Photo, joined to its still");
    }
    return {};
}

QString leftOutSummary(const QList<LeftOutFile>& leftOut)
{
    QMap<LeftOutFile::Reason, qsizetype> counts;
    for (const LeftOutFile& file : leftOut)
        ++counts[file.reason];
    QList<std::pair<LeftOutFile::Reason, qsizetype>> ordered;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        ordered.append({it.key(), it.value()});
    // Most first; a tie keeps the order of the reasons.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    QString text = QStringLiteral("%1 not added:")
                       .arg(counted(leftOut.size(), u"file was", u"files were", true));
    for (const auto& [reason, count] : ordered)
        text += QStringLiteral("\n\u2022 %1: %2")
                    .arg(QLocale().toString(count), leftOutReasonText(reason));
    return text;
}

QString leftOutDetails(const QList<LeftOutFile>& leftOut)
{
    QStringList lines;
    lines.reserve(leftOut.size());
    for (const LeftOutFile& file : leftOut)
        lines.append(QStringLiteral("%1 \u2014 %2").arg(file.path, leftOutReasonText(file.reason)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace orvanta
