#pragma once

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>
#include <utility>

namespace orvanta {

// What a video file's container says about it. Every value is absent when it cannot be read.
struct VideoInfo {
    std::optional<double> duration; // seconds, finite and above 0
    bool hasVideoTrack = false;
    bool hasAudioTrack = false;
    // First video track as stored, no rotation applied; a part the container leaves unset is 0.
    std::optional<QSizeF> naturalSize;
    int rotationDegrees = 0; // clockwise display rotation of that track: 0, 90, 180, 270
    std::optional<QDateTime> creationDate; // UTC
    std::optional<QString> location;       // ISO 6709 text, e.g. "+48.8584+002.2945/"
    // Every metadata item of the container whose key contains "location", as (key, text), in
    // the order the file holds them. Phones write the position and then its accuracy.
    QList<std::pair<QString, QString>> locationItems;
    // The movie's "date" item (the user data's ©day), when its text reads as a date; UTC.
    std::optional<QDateTime> dateItem;
    std::optional<QString> make;
    std::optional<QString> model;
    // The Live Photo content identifier a phone writes into the movie half of a Live Photo
    // ("com.apple.quicktime.content.identifier"); the still's maker note holds the same text.
    std::optional<QString> contentIdentifier;

    // The natural size turned by the display rotation, as the video shows.
    std::optional<QSizeF> displaySize() const;
};

} // namespace orvanta
