#pragma once

// Small builders of organiser records for tests.

#include "organizer/file_analysis.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QLocale>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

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

// The machine's time zone for one scope ("UTC", "Europe/Berlin").
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        ::setenv("TZ", m_old.c_str(), 1);
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string m_old = "UTC";
};

// The user's locale for one scope.
class ScopedLocale {
public:
    explicit ScopedLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(m_old); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale m_old;
};

// Runs `body` once per time zone the date rules are checked in.
template <class F>
void inEachZone(F&& body)
{
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        ScopedTimeZone scope(zone);
        body(zone);
    }
}

// A wall-clock time in the current zone, as the UTC instant the readers give.
inline QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toUTC();
}

} // namespace orvanta::test
