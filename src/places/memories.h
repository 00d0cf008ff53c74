#pragma once

#include "model/photo_item.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace orvanta {

// The photos of one earlier year taken on today's month and day.
struct MemoryYear {
    int year = 0;
    QList<PhotoItem> photos; // in list order
};

// The photos and videos of `photos` taken on the month and day of `now` in an earlier year, by
// the calendar of `zone`, grouped by year with the most recent year first. Photos without a
// creation date never count. One pass; safe to run on any thread.
QList<MemoryYear> memoriesByYear(const QList<PhotoItem>& photos, const QDateTime& now,
                                 const QTimeZone& zone);

// The header text of a year: "1 year ago", "2 years ago", …
QString yearsAgoText(int yearsAgo);

} // namespace orvanta
