#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orvanta {

// A moment with a medium date and a short time in the user's locale, in local time
// ("Mar 14, 2024, 3:07 PM", "14. März 2024, 15:07"). Qt has no medium style: the medium date is
// the locale's long date without the weekday and with the month's short name.
QString mediumDateShortTimeText(const QDateTime& date, const QLocale& locale = QLocale());

} // namespace orvanta
