#pragma once

#include "model/photo_item.h"
#include "sources/image_metadata.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace orvanta {

// The words the review modes share, chosen once.
namespace reviewText {
inline QString bestShot()
{
    return QStringLiteral("Best Shot");
}
inline QString sharpness()
{
    return QStringLiteral("Sharpness");
}
// Why a mark did nothing.
inline QString lockedCannotBeMarked()
{
    return QStringLiteral("This photo is locked and cannot be marked.");
}
// Which list of a left-against-right comparison a photo comes from; empty for one list.
QString sideText(const PhotoItem& photo);
// The symbol of the swipe review's Mark button, beside "arrow.down" and "arrow.right".
inline QString markSymbol()
{
    return QStringLiteral("arrow.left");
}
} // namespace reviewText

// File facts as the review modes write them.
QString fileSizeText(std::int64_t bytes);                    // "2.4 MB"
QString dimensionsText(const PhotoItem& photo);              // "4032 × 3024"
QString shortDateText(const std::optional<QDateTime>& date); // "Mar 5, 2024", or "Unknown"
QString longDateText(const std::optional<QDateTime>& date);  // "Tuesday, March 5, 2024 at 9:41 AM"
QString sourceText(const PhotoItem& photo);                  // "Photos Library" or "File"
QString locationText(const PhotoItem& photo); // the file's path, "Photos Library" or "Unknown"

// One caption and value of the one-by-one information row.
struct InfoField {
    QString caption;
    QString value;
};
// One column of the information row: its fixed width, the space between its fields, its fields.
struct InfoColumn {
    int width = 0;
    int spacing = 0;
    QList<InfoField> fields;
};
// The five columns of the one-by-one information row for a photo.
QList<InfoColumn> infoColumns(const PhotoItem& photo);
// Their widths and spacing side by side: the width the row needs to show them without scrolling.
int infoColumnsWidth();

// One row of a face-to-face metadata column; `differs` colours the value red.
struct MetadataRow {
    QString label;
    QString value;
    bool differs = false;
    friend bool operator==(const MetadataRow&, const MetadataRow&) = default;
};
// The note under the rows of a pair of different file sizes.
struct SizeNote {
    QString text; // "Larger file" or "Smaller file"
    bool larger = false;
    friend bool operator==(const SizeNote&, const SizeNote&) = default;
};
// What a face-to-face metadata column shows.
struct MetadataColumnContent {
    bool marked = false;
    bool locked = false;
    QList<MetadataRow> rows;
    std::optional<SizeNote> sizeNote;
    bool showsCameraRows = false; // the divider and the camera rows beneath it
    QList<MetadataRow> cameraRows;
    friend bool operator==(const MetadataColumnContent&, const MetadataColumnContent&) = default;
};
// The column of `photo` beside `other`, its metadata (absent while loading), the keys that
// differ between the two metadata records and whether the camera rows are asked for.
MetadataColumnContent metadataRows(const PhotoItem& photo,
                                   const std::optional<ImageMetadata>& metadata,
                                   const PhotoItem* other, const QSet<QString>& differingKeys,
                                   bool expanded);
// The keys to colour: none until both records are there.
QSet<QString> differingMetadataKeys(const std::optional<ImageMetadata>& left,
                                    const std::optional<ImageMetadata>& right);

// The swipe card's information rows; the sharpness row only for a photo that was scored
// (`blurScores`: the scores a blur scan computed, by photo id).
QList<InfoField> swipeInfoRows(const PhotoItem& photo,
                               const QHash<QString, double>& blurScores = {});

} // namespace orvanta
