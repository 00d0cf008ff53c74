/*
 * Turns the facts of a photo and its metadata into the texts and rows that the review modes show.
 * The small text functions supply values that infoColumns(), metadataRows() and swipeInfoRows()
 * arrange for their layouts. For a pair, differingMetadataKeys() compares the two records, and
 * metadataRows() uses the resulting keys to flag the rows of one side. No state is kept and no
 * widget is touched, so a changed photo or a newly loaded record means calling again.
 */
#include "ui/review/review_texts.h"

#include "common/byte_count_formatter.h"
#include "model/photo_sharpness.h"

#include <QLocale>

#include <cmath>

namespace orvanta {

QString fileSizeText(std::int64_t bytes)
{
    return ByteCountFormatter::string(bytes, ByteCountFormatter::Unit::gigabytes);
}

QString dimensionsText(const PhotoItem& photo)
{
    return QStringLiteral("%1 × %2").arg(photo.pixelWidth).arg(photo.pixelHeight);
}

// An absent date and an invalid one read the same. The conversion to local time can move the day:
// 23:30 UTC on March 5 reads as March 6 in a zone two hours ahead. Month names follow the default
// locale, while the order of the parts is fixed by the pattern.
QString shortDateText(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return QStringLiteral("Unknown");
    return QLocale().toString(date->toLocalTime(), QStringLiteral("MMM d, yyyy"));
}

QString longDateText(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return QStringLiteral("Unknown");
    // The quotes keep the letters of "at" from being read as format codes. AP switches h to the
    // twelve-hour clock, so 21:41 is written with a 9.
    return QLocale().toString(date->toLocalTime(),
                              QStringLiteral("dddd, MMMM d, yyyy 'at' h:mm AP"));
}

QString sourceText(const PhotoItem& photo)
{
    return photo.isFromLibrary ? QStringLiteral("Photos Library") : QStringLiteral("File");
}

// A file URL takes precedence, even for a library photo that has one. A URL that is not a local
// file gives just its path, without scheme or host.
QString locationText(const PhotoItem& photo)
{
    if (photo.fileURL)
        return photo.fileURL->isLocalFile() ? photo.fileURL->toLocalFile() : photo.fileURL->path();
    return photo.isFromLibrary ? QStringLiteral("Photos Library") : QStringLiteral("Unknown");
}

// The two leading numbers of a column are its width and the space between its fields; the first
// column has one field and needs no space. A changed width, or an added column, must be carried
// over to infoColumnsWidth().
QList<InfoColumn> infoColumns(const PhotoItem& photo)
{
    return {
        {190, 0, {{QStringLiteral("Original Filename"), photo.fileName}}},
        {210,
         6,
         {{QStringLiteral("Source"), sourceText(photo)},
          {photo.isFromLibrary ? QStringLiteral("Location") : QStringLiteral("File Location"),
           locationText(photo)}}},
        {120,
         6,
         {{QStringLiteral("File Size"), fileSizeText(photo.fileSize)},
          {QStringLiteral("Dimensions"), dimensionsText(photo)}}},
        {155,
         6,
         {{QStringLiteral("Date Taken"), shortDateText(photo.creationDate)},
          {QStringLiteral("Modified"), shortDateText(photo.modificationDate)}}},
        {100,
         6,
         {{QStringLiteral("Type"), photo.typeLabel()},
          {QStringLiteral("Format"), photo.formatLabel()}}},
    };
}

// The column widths add up to 775 and the four gaps of 16 between them to 64, which makes 839. The
// numbers are repeated from infoColumns(), not read from it.
int infoColumnsWidth()
{
    return 190 + 210 + 120 + 155 + 100 + 4 * 16;
}

// An empty set can mean that a record is still absent or that nothing differs.
QSet<QString> differingMetadataKeys(const std::optional<ImageMetadata>& left,
                                    const std::optional<ImageMetadata>& right)
{
    if (!left || !right)
        return {};
    return ImageMetadata::comparisonRows(*left, *right);
}

MetadataColumnContent metadataRows(const PhotoItem& photo,
                                   const std::optional<ImageMetadata>& metadata,
                                   const PhotoItem* other, const QSet<QString>& differingKeys,
                                   bool expanded)
{
    MetadataColumnContent column;
    column.marked = photo.isMarked;
    column.locked = photo.isLocked;
    // `key` is the name used in `differingKeys`, which need not be the label: the "Camera" row
    // looks up "Model". A row without a key is never flagged, so two different filenames stay
    // uncoloured.
    const auto row = [&](const QString& label, const QString& value, const QString& key = {}) {
        return MetadataRow{label, value, !key.isEmpty() && differingKeys.contains(key)};
    };
    column.rows = {
        row(QStringLiteral("Filename"), photo.fileName),
        row(QStringLiteral("Source"), sourceText(photo)),
        row(QStringLiteral("Location"), locationText(photo)),
        row(QStringLiteral("Dimensions"), dimensionsText(photo), QStringLiteral("Dimensions")),
        row(QStringLiteral("File Size"), fileSizeText(photo.fileSize)),
        row(QStringLiteral("Format"), photo.formatLabel()),
        row(QStringLiteral("Type"), photo.typeLabel()),
        row(QStringLiteral("Date"), shortDateText(photo.creationDate), QStringLiteral("Date")),
    };
    if (photo.modificationDate)
        column.rows.append(row(QStringLiteral("Modified"), shortDateText(photo.modificationDate)));
    // Equal sizes get no note. With 3 MB here and 2 MB in `other`, this side reads "Larger file";
    // the call with the two swapped gives "Smaller file".
    if (other && other->fileSize != photo.fileSize) {
        const bool larger = photo.fileSize > other->fileSize;
        column.sizeNote = SizeNote{
            larger ? QStringLiteral("Larger file") : QStringLiteral("Smaller file"), larger};
    }
    // While the metadata is absent the camera part stays hidden, even if expanded. Once it is
    // there, the part is shown even when none of its values is set.
    if (expanded && metadata) {
        column.showsCameraRows = true;
        // The table refers to the values inside `metadata` without copying them, so it must not
        // outlive this call.
        const struct {
            const char* label;
            const std::optional<QString>& value;
            const char* key;
        } camera[] = {
            {"Camera", metadata->cameraModel, "Model"},
            {"Lens", metadata->lens, "Lens"},
            {"Aperture", metadata->aperture, "Aperture"},
            {"Shutter", metadata->shutterSpeed, "Shutter Speed"},
            {"ISO", metadata->iso, "ISO"},
            {"Flash", metadata->flash, "Flash"},
            {"WB", metadata->whiteBalance, "White Balance"},
        };
        // Values that are not set are left out, so the two sides of a pair can have different
        // numbers of camera rows.
        for (const auto& entry : camera)
            if (entry.value)
                column.cameraRows.append(row(QString::fromLatin1(entry.label), *entry.value,
                                             QString::fromLatin1(entry.key)));
    }
    return column;
}

QList<InfoField> swipeInfoRows(const PhotoItem& photo, const QHash<QString, double>& blurScores)
{
    QList<InfoField> rows = {
        {QStringLiteral("Dimensions"), dimensionsText(photo)},
        {QStringLiteral("File Size"), fileSizeText(photo.fileSize)},
        {QStringLiteral("Date"), longDateText(photo.creationDate)},
    };
    // The score is cut, not rounded: 87.9 reads "87/100". A photo without a score to show gets no
    // row.
    if (const std::optional<double> score = shownSharpness(photo, blurScores))
        rows.append(
            {reviewText::sharpness(),
             QString::number(static_cast<qint64>(std::trunc(*score))) + QStringLiteral("/100")});
    rows.append({QStringLiteral("Source"),
                 photo.isFromLibrary ? QStringLiteral("Photos Library") : QStringLiteral("Files")});
    return rows;
}

QString reviewText::sideText(const PhotoItem& photo)
{
    // Without a default label, compilers that warn about unhandled enum values can point here when
    // a side is added. SourceSide::none ends in the empty text.
    switch (photo.sourceSide) {
    case PhotoItem::SourceSide::left:
        return QStringLiteral("Left List");
    case PhotoItem::SourceSide::right:
        return QStringLiteral("Right List");
    case PhotoItem::SourceSide::none:
        break;
    }
    return {};
}

} // namespace orvanta
