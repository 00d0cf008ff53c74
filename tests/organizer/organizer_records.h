#pragma once

// Small builders of organiser records for tests.

#include "organizer/file_analysis.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orvanta::test {

// A record of `path` (absolute, as if scanned) with the extension taken from the name.
inline FileAnalysis analysisOf(const QString& path, std::int64_t size = 1000)
{
    FileAnalysis a;
    a.id = QUuid::createUuid();
    a.sourceURL = QUrl::fromLocalFile(path);
    a.filename = a.sourceURL.fileName();
    const qsizetype dot = a.filename.lastIndexOf(u'.');
    a.fileExtension = dot < 0 ? QString() : a.filename.mid(dot + 1).toLower();
    a.fileSize = size;
    return a;
}

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

} // namespace orvanta::test
