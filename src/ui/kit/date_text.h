#pragma once

#include "common/medium_date_text.h" // the screens' medium date and short time

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orvanta {

// A date as the lists and grids show it under a photo: the day in the user's locale, short
// form, in local time ("3/14/24", "14.03.24").
QString shortDateText(const QDateTime& date);

} // namespace orvanta
