#include "ui/kit/date_text.h"

#include <QLocale>
#include <QRegularExpression>

namespace orvanta {

QString shortDateText(const QDateTime& date)
{
    return QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

QString mediumDateShortTimeText(const QDateTime& date, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Drop the weekday with what separates it from the rest ("dddd, ", "dddd ").
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), format.trimmed()) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace orvanta
