#pragma once

#include "common/json_codec.h"
#include "organizer/file_analysis.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace orvanta {

// A run of files taken close together in time and, where they carry positions, in place.
struct DetectedEvent {
    QUuid id;
    QDateTime startDate;        // bestDate of the first file
    QDateTime endDate;          // bestDate of the last file
    QList<FileAnalysis> photos; // whole copies, ascending by date
    QString suggestedName;
    std::optional<QString> userEditedName; // replaces suggestedName in names when set
    std::optional<QString> locationName;   // the full place text of the lookup
    bool isMultiDay = false;

    friend bool operator==(const DetectedEvent&, const DetectedEvent&) = default;
};

// Absent userEditedName and locationName are left out; every other key is required.
QJsonObject toJson(const DetectedEvent& event);
template <>
Decoded<DetectedEvent> fromJson<DetectedEvent>(const QJsonObject& object);

} // namespace orvanta
