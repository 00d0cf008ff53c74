#pragma once

#include "model/photo_item.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>

namespace orvanta {

// The screenshots of a photo list: which they are, their size, their age groups and those older
// than a number of days. A photo is a screenshot when its subtype says so; this only reads it.
// Holds no state beyond the clock, locale and time zone it was made with, so it may run on any
// thread.
class ScreenshotService {
public:
    struct AgeGroup {
        QString label; // "Today", "This Week", "This Month" or "Older"
        QList<PhotoItem> photos;
    };

    using Clock = std::function<QDateTime()>;

    // The current time, the user's locale (its first day of the week) and the local time zone.
    ScreenshotService();
    ScreenshotService(Clock now, QLocale locale, QTimeZone zone);

    QList<PhotoItem> screenshots(const QList<PhotoItem>& photos) const;
    std::int64_t totalSize(const QList<PhotoItem>& photos) const;
    // Non-empty groups in the order Today, This Week, This Month, Older; each newest first.
    QList<AgeGroup> groupedByAge(const QList<PhotoItem>& photos) const;
    // Screenshots without a date or taken before now minus `days` calendar days, newest first.
    QList<PhotoItem> screenshotsOlderThan(int days, const QList<PhotoItem>& photos) const;

private:
    Clock now_;
    QLocale locale_;
    QTimeZone zone_;
};

// Newest creation date first, undated last, equal dates in list order.
void sortNewestFirst(QList<PhotoItem>& photos);

} // namespace orvanta
