#pragma once

#include "organizer/detected_event.h"
#include "organizer/file_analysis.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace orvanta {

class LocationGroupingService;

// Groups dated files into events: runs of files close together in time and, where they carry
// positions, in place; neighbouring days at one place are joined again. Each event gets a place
// name from at most 40 lookups per call, made one at a time.
class EventDetectionService {
public:
    static constexpr int kMaximumLookups = 40;

    explicit EventDetectionService(std::shared_ptr<LocationGroupingService> locationService);

    // Events in date order; files without a date belong to none. Once `stop` is requested no
    // further place is looked up (the events still come back, without those names).
    QList<DetectedEvent> detectEvents(const QList<FileAnalysis>& files, double timeGapHours,
                                      double locationGapMeters, std::stop_token stop = {}) const;

    // The mean latitude and longitude of the files that have both; absent when none has.
    static std::optional<std::pair<double, double>> gpsCentroid(const QList<FileAnalysis>& files);
    // "2019-07-15", "2019-07-15_to_2019-07-17", with "_" and the place's first part when known.
    static QString suggestedName(const std::optional<QString>& locationName,
                                 const QDateTime& startDate, const QDateTime& endDate,
                                 bool isMultiDay);

    const std::shared_ptr<LocationGroupingService> locationService;
};

} // namespace orvanta
