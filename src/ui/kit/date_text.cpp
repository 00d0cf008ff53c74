/*
 * Formats a moment as a short local date.
 */
#include "ui/kit/date_text.h"

#include <QLocale>

namespace orvanta {

QString shortDateText(const QDateTime& date)
{
    // Local time comes first, as it can move the day: 23:30 UTC is already tomorrow at UTC+2.
    return QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}

} // namespace orvanta
