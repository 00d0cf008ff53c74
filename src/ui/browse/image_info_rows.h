#pragma once

#include "model/photo_item.h"
#include "sources/image_metadata.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace orvanta {

// One fact of the information panel: a label and its value.
struct InfoRow {
    QString label;
    QString value;
    friend bool operator==(const InfoRow&, const InfoRow&) = default;
};

// A line of the panel's status group: a symbol in a colour and a text.
struct StatusLine {
    QString symbol;
    QColor color; // invalid: the default text colour
    QString text;
    friend bool operator==(const StatusLine&, const StatusLine&) = default;
};

// What the information panel shows of a photo, without widgets.
struct ImageInfoContent {
    enum class Group { file, source, dates, camera, histogram, location, status };

    // The groups shown, in order: file facts, source and dates always; camera and histogram
    // once the metadata has been read; location when it has both coordinates; status.
    static QList<Group> groups(const std::optional<ImageMetadata>& metadata);
    static QString title(Group group);

    static QList<InfoRow> fileRows(const PhotoItem& item);
    static QList<InfoRow> sourceRows(const PhotoItem& item);
    static QList<InfoRow> dateRows(const PhotoItem& item);
    static QList<InfoRow> cameraRows(const ImageMetadata& metadata);
    static QList<StatusLine> statusLines(const PhotoItem& item);

    // "51.500000, -0.120000", latitude first; absent without both coordinates.
    static std::optional<QString> coordinateText(const ImageMetadata& metadata);
    // The pin's title: the place name once known, else "Photo Location".
    static QString pinTitle(const std::optional<QString>& placeName);
};

} // namespace orvanta
