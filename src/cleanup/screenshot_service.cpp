/*
 * Works on items already marked as screenshots: it filters them, adds up their sizes, groups them
 * by age and picks the old ones. Dates are judged by an injected clock, locale and time zone, so
 * results can be reproduced. Both age methods filter first and share one newest-first sort, and
 * neither changes the list it is given.
 */
#include "cleanup/screenshot_service.h"

#include <algorithm>

namespace orvanta {

// The locale and the zone are fixed at construction; the clock is asked again on each call.
ScreenshotService::ScreenshotService()
    : ScreenshotService([] { return QDateTime::currentDateTime(); }, QLocale(),
                        QTimeZone::systemTimeZone())
{
}

ScreenshotService::ScreenshotService(Clock now, QLocale locale, QTimeZone zone)
    : now_(std::move(now))
    , locale_(std::move(locale))
    , zone_(std::move(zone))
{
}

QList<PhotoItem> ScreenshotService::screenshots(const QList<PhotoItem>& photos) const
{
    QList<PhotoItem> found;
    for (const PhotoItem& photo : photos) {
        if (photo.mediaSubtype == PhotoItem::MediaSubtype::screenshot)
            found.append(photo);
    }
    return found;
}

std::int64_t ScreenshotService::totalSize(const QList<PhotoItem>& photos) const
{
    std::int64_t total = 0;
    for (const PhotoItem& photo : photos) {
        if (photo.mediaSubtype == PhotoItem::MediaSubtype::screenshot)
            total += photo.fileSize;
    }
    return total;
}

void sortNewestFirst(QList<PhotoItem>& photos)
{
    // Undated items go last. Two undated items compare as equal, which the sort requires, and the
    // stable sort keeps equal items in their given order.
    std::stable_sort(photos.begin(), photos.end(), [](const PhotoItem& a, const PhotoItem& b) {
        if (!a.creationDate)
            return false;
        if (!b.creationDate)
            return true;
        return *a.creationDate > *b.creationDate;
    });
}

QList<ScreenshotService::AgeGroup>
ScreenshotService::groupedByAge(const QList<PhotoItem>& photos) const
{
    const QList<PhotoItem> shots = screenshots(photos);
    if (shots.isEmpty())
        return {};

    const QDateTime now = now_().toTimeZone(zone_);
    const QDate today = now.date();
    const QDateTime startOfToday = today.startOfDay(zone_);
    // Days since the week began; adding 7 keeps the value from going negative. On a Wednesday (3),
    // a Sunday start (7) gives 3 and a Monday start (1) gives 9 % 7 = 2.
    const int back = (today.dayOfWeek() - int(locale_.firstDayOfWeek()) + 7) % 7;
    QDateTime startOfWeek = today.addDays(-back).startOfDay(zone_);
    if (!startOfWeek.isValid())
        startOfWeek = startOfToday;
    QDateTime startOfMonth = QDate(today.year(), today.month(), 1).startOfDay(zone_);
    if (!startOfMonth.isValid())
        startOfMonth = startOfToday;

    QList<PhotoItem> todays, thisWeek, thisMonth, older;
    // The first matching test wins. On Wednesday the 2nd with weeks starting on Monday, the week
    // reaches into the previous month, so those shots go under "This Week" and "This Month" stays
    // empty. A date in the future falls under "Today".
    for (const PhotoItem& shot : shots) {
        if (!shot.creationDate)
            older.append(shot);
        else if (*shot.creationDate >= startOfToday)
            todays.append(shot);
        else if (*shot.creationDate >= startOfWeek)
            thisWeek.append(shot);
        else if (*shot.creationDate >= startOfMonth)
            thisMonth.append(shot);
        else
            older.append(shot);
    }

    QList<AgeGroup> groups;
    // Empty groups are left out, and the members are moved, so each list is used once.
    const auto add = [&groups](const QString& label, QList<PhotoItem>& members) {
        if (members.isEmpty())
            return;
        sortNewestFirst(members);
        groups.append({label, std::move(members)});
    };
    add(QStringLiteral("Today"), todays);
    add(QStringLiteral("This Week"), thisWeek);
    add(QStringLiteral("This Month"), thisMonth);
    add(QStringLiteral("Older"), older);
    return groups;
}

QList<PhotoItem> ScreenshotService::screenshotsOlderThan(int days,
                                                         const QList<PhotoItem>& photos) const
{
    const QDateTime now = now_().toTimeZone(zone_);
    // Keeps the time of day: at 15:00, 30 days back means 15:00 on that date, not midnight.
    QDateTime cutoff = now.addDays(-std::int64_t(days));
    if (!cutoff.isValid())
        cutoff = now;
    QList<PhotoItem> older;
    for (const PhotoItem& shot : screenshots(photos)) {
        // A shot exactly at the cutoff is not older. Undated shots are included, in line with the
        // "Older" group.
        if (!shot.creationDate || *shot.creationDate < cutoff)
            older.append(shot);
    }
    sortNewestFirst(older);
    return older;
}

} // namespace orvanta
