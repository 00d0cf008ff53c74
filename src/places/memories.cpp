/*
 * Picks out the photos taken on today's calendar day in earlier years, in one pass that fills a
 * bucket per year, and words the age of such a year.
 */
#include "places/memories.h"

#include "common/plural.h"

#include <QHash>

#include <algorithm>

namespace orvanta {

QList<MemoryYear> memoriesByYear(const QList<PhotoItem>& photos, const QDateTime& now,
                                 const QTimeZone& zone)
{
    const QDate today = now.toTimeZone(zone).date();
    QHash<int, qsizetype> slotOfYear;
    QList<MemoryYear> years;
    for (const PhotoItem& photo : photos) {
        if (!photo.creationDate || !photo.creationDate->isValid())
            continue;
        const QDate taken = photo.creationDate->toTimeZone(zone).date();
        if (taken.month() != today.month() || taken.day() != today.day() ||
            taken.year() >= today.year())
            continue;
        // Holds an index into the list, not a pointer, because a later append may move the
        // elements.
        auto it = slotOfYear.find(taken.year());
        if (it == slotOfYear.end()) {
            it = slotOfYear.insert(taken.year(), years.size());
            years.append(MemoryYear{taken.year(), {}});
        }
        years[*it].photos.append(photo);
    }
    // Buckets stand in order of first sight until here; no two share a year, so the unstable sort
    // has no ties.
    std::sort(years.begin(), years.end(),
              [](const MemoryYear& a, const MemoryYear& b) { return a.year > b.year; });
    return years;
}

QString yearsAgoText(int yearsAgo)
{
    return counted(yearsAgo, u"year", u"years") + QStringLiteral(" ago");
}

} // namespace orvanta
