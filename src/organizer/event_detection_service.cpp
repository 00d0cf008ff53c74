/*
 * Turns a loose list of files into named events. Files with a date are sorted by it, cut into
 * groups wherever neighbours lie too far apart in time or space, and then groups on adjoining days
 * around one place are joined again. Groups refer to files by their position in the sorted list,
 * and whole files are copied only when the events are built. Place lookups come last, once per
 * finished event at most, so joined groups do not cost extra ones.
 */
#include "organizer/event_detection_service.h"

#include "common/local_clock.h"

#include "organizer/folder_template_engine.h"
#include "platform/geocoder.h"
#include "sources/location_grouping_service.h"

#include <QUuid>

#include <algorithm>
#include <vector>

namespace orvanta {

namespace {

// Sorting moves these small entries instead of whole files, and the date is worked out once per
// file.
struct Dated {
    qsizetype index; // in the caller's list
    QDateTime date;
};

bool hasPosition(const FileAnalysis& file)
{
    return file.gpsLatitude && file.gpsLongitude;
}

// A group of dated entries with the running sums of its positions.
struct Group {
    std::vector<qsizetype> members; // positions in the sorted list
    double latitudeSum = 0;
    double longitudeSum = 0;
    qsizetype positions = 0;

    void add(qsizetype member, const FileAnalysis& file)
    {
        members.push_back(member);
        if (hasPosition(file)) {
            latitudeSum += *file.gpsLatitude;
            longitudeSum += *file.gpsLongitude;
            ++positions;
        }
    }
    // Appending keeps the members in date order only because the other group comes later in the
    // sorted list.
    void absorb(const Group& other)
    {
        members.insert(members.end(), other.members.begin(), other.members.end());
        latitudeSum += other.latitudeSum;
        longitudeSum += other.longitudeSum;
        positions += other.positions;
    }
    // Divides by the number of positions, not of members: latitudes 10 and 20 plus a file without
    // a position give 15. With no position at all there is no centre, which also avoids dividing
    // by zero.
    std::optional<std::pair<double, double>> centroid() const
    {
        if (positions == 0)
            return std::nullopt;
        return std::make_pair(latitudeSum / double(positions), longitudeSum / double(positions));
    }
};

double distanceMetres(const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    return greatCircleMetres(a.first, a.second, b.first, b.second);
}

} // namespace

EventDetectionService::EventDetectionService(std::shared_ptr<LocationGroupingService> service)
    : locationService(std::move(service))
{
}

QList<DetectedEvent> EventDetectionService::detectEvents(const QList<FileAnalysis>& files,
                                                         double timeGapHours,
                                                         double locationGapMeters,
                                                         std::stop_token stop) const
{
    std::vector<Dated> dated;
    dated.reserve(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        if (auto date = files[i].bestDate())
            dated.push_back({i, *date});
    if (dated.empty())
        return {};
    // Stable, so files with equal dates keep the caller's order. The splitting below compares
    // direct neighbours only and depends on this order.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Dated& a, const Dated& b) { return a.date < b.date; });
    auto fileAt = [&](qsizetype sorted) -> const FileAnalysis& {
        return files[dated[std::size_t(sorted)].index];
    };

    // Split where the time between neighbours, or their distance, exceeds the gap.
    std::vector<Group> groups(1);
    groups.back().add(0, fileAt(0));
    const double gapSeconds = timeGapHours * 3600.0;
    for (qsizetype i = 1; i < qsizetype(dated.size()); ++i) {
        const FileAnalysis& previous = fileAt(i - 1);
        const FileAnalysis& current = fileAt(i);
        const double seconds =
            double(dated[std::size_t(i - 1)].date.msecsTo(dated[std::size_t(i)].date)) / 1000.0;
        // A gap equal to the limit does not split: with 2 hours, the limit is 7200 seconds, and
        // files 7200 seconds apart stay together while 7200.001 separates them.
        bool split = seconds > gapSeconds;
        // Distance is measured only when both neighbours have a position; otherwise time alone
        // decides.
        if (!split && hasPosition(previous) && hasPosition(current))
            split =
                greatCircleMetres(*previous.gpsLatitude, *previous.gpsLongitude,
                                  *current.gpsLatitude, *current.gpsLongitude) > locationGapMeters;
        if (split)
            groups.emplace_back();
        groups.back().add(i, current);
    }

    // Join a group to the one before when it starts on the same or the next calendar day and
    // both centres lie within the location gap.
    std::vector<Group> merged;
    merged.reserve(groups.size());
    for (Group& group : groups) {
        if (merged.empty()) {
            merged.push_back(std::move(group));
            continue;
        }
        // This is the group as grown so far, so both its last day and its centre include
        // everything absorbed earlier, and several days in a row can end up in one event.
        Group& last = merged.back();
        // Calendar days are compared in local time, not spans of 24 hours: 23:50 and 00:10 the
        // next morning are one day apart, and so are 00:10 and 23:50 the next evening.
        const QDate lastEnd = localWallClock(dated[std::size_t(last.members.back())].date).date();
        const QDate nextStart =
            localWallClock(dated[std::size_t(group.members.front())].date).date();
        const auto a = last.centroid();
        const auto b = group.centroid();
        // A group without any position has no centre and is therefore never joined, however close
        // in time it is.
        if (lastEnd.daysTo(nextStart) <= 1 && a && b && distanceMetres(*a, *b) <= locationGapMeters)
            last.absorb(group);
        else
            merged.push_back(std::move(group));
    }

    QList<DetectedEvent> events;
    events.reserve(qsizetype(merged.size()));
    // Counts attempts, so a lookup that finds no name uses up one of the allowed number too.
    int lookups = 0;
    for (const Group& group : merged) {
        DetectedEvent event;
        event.id = QUuid::createUuid();
        event.startDate = dated[std::size_t(group.members.front())].date;
        event.endDate = dated[std::size_t(group.members.back())].date;
        event.isMultiDay =
            localWallClock(event.startDate).date() != localWallClock(event.endDate).date();
        event.photos.reserve(qsizetype(group.members.size()));
        for (qsizetype member : group.members)
            event.photos.append(fileAt(member));
        // Without a service, after a stop request or past the limit, the event is still built and
        // named by its dates alone.
        if (lookups < kMaximumLookups && !stop.stop_requested() && locationService) {
            // The earliest photo with a position stands for the whole event, so the lookup uses a
            // real point and not the centre of the group.
            const auto located =
                std::find_if(event.photos.cbegin(), event.photos.cend(), hasPosition);
            if (located != event.photos.cend()) {
                ++lookups;
                event.locationName = locationService->reverseGeocode(*located->gpsLatitude,
                                                                     *located->gpsLongitude, stop);
            }
        }
        // Has to follow the lookup, because the place becomes part of the name.
        event.suggestedName =
            suggestedName(event.locationName, event.startDate, event.endDate, event.isMultiDay);
        events.append(std::move(event));
    }
    return events;
}

// Reuses the running sums of Group; the member number 0 is a filler, since only the sums are read.
std::optional<std::pair<double, double>>
EventDetectionService::gpsCentroid(const QList<FileAnalysis>& files)
{
    Group group;
    for (const FileAnalysis& file : files)
        group.add(0, file);
    return group.centroid();
}

QString EventDetectionService::suggestedName(const std::optional<QString>& locationName,
                                             const QDateTime& startDate, const QDateTime& endDate,
                                             bool isMultiDay)
{
    QString name = FolderTemplateEngine::formatDate(startDate);
    if (isMultiDay)
        name += QStringLiteral("_to_") + FolderTemplateEngine::formatDate(endDate);
    // Only the text before the first comma is used: "Rome, Italy" contributes "Rome", sanitized
    // before it is appended.
    if (locationName)
        name += u'_' + FileAnalysis::sanitizeComponent(locationName->section(u',', 0, 0));
    return name;
}

} // namespace orvanta
