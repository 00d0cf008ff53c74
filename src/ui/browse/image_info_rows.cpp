/*
 * Turns a photo and its optional metadata into the texts the information panel shows, holding no
 * state and touching no widgets. The group list decides which sections appear and in what order,
 * and the title lookup names each one. The row and status functions then supply the content of a
 * section from the PhotoItem or the metadata. The location section and the coordinate text depend
 * on the same test, so a listed location has a text to show.
 */
#include "ui/browse/image_info_rows.h"

#include "model/photo_sharpness.h"
#include "ui/browse/detail_texts.h"
#include "ui/kit/theme.h"

#include <cmath>

namespace orvanta {

namespace {

const QString kDash = QStringLiteral("\u2014");

// The text after the last dot of the name; empty without one.
QString extensionOf(const QString& name)
{
    // Folders are cut off first so that a dot in one is not taken for an extension: "a.b/photo"
    // gives an empty text, "a.b/IMG.1.heic" gives "heic". A name that ends in a dot gives an empty
    // text too.
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot < 0 ? QString() : last.mid(dot + 1);
}

QString dateText(const std::optional<QDateTime>& date)
{
    return date ? DetailTexts::longDate(*date) : kDash;
}

} // namespace

QList<ImageInfoContent::Group>
ImageInfoContent::groups(const std::optional<ImageMetadata>& metadata)
{
    // The order of insertion is the order on screen. Without metadata the result is file, source,
    // dates, status, and what the metadata adds goes in between, which keeps status last.
    QList<Group> shown{Group::file, Group::source, Group::dates};
    if (metadata) {
        shown << Group::camera << Group::histogram;
        // Tests whether the coordinates are present, not their value, so a photo taken at latitude
        // 0 still gets its location.
        if (metadata->gpsLatitude && metadata->gpsLongitude)
            shown << Group::location;
    }
    shown << Group::status;
    return shown;
}

QString ImageInfoContent::title(Group group)
{
    switch (group) {
    case Group::file:
        return QStringLiteral("File");
    case Group::source:
        return QStringLiteral("Source");
    case Group::dates:
        return QStringLiteral("Dates");
    case Group::camera:
        return QStringLiteral("Camera");
    case Group::histogram:
        return QStringLiteral("Histogram");
    case Group::location:
        return QStringLiteral("Location");
    case Group::status:
        return QStringLiteral("Status");
    }
    // Reached only for a value outside the enum. Leaving out a default case lets a compiler that
    // checks switches point out a new group without a title.
    return {};
}

QList<InfoRow> ImageInfoContent::fileRows(const PhotoItem& item)
{
    // Each side becomes a double before multiplying, so a large product cannot overflow an
    // integer: 4032 by 3024 is 12,192,768 pixels, shown as "12.2 MP".
    const double megapixels = double(item.pixelWidth) * double(item.pixelHeight) / 1'000'000.0;
    return {
        {QStringLiteral("Original Filename"), item.fileName},
        {QStringLiteral("Physical Filename"), item.physicalFileName()},
        {QStringLiteral("Format"), extensionOf(item.fileName).toUpper()},
        {QStringLiteral("File Size"), DetailTexts::fileSize(item.fileSize)},
        {QStringLiteral("Dimensions"), DetailTexts::pixelSize(item.pixelWidth, item.pixelHeight)},
        {QStringLiteral("Megapixels"), QString::asprintf("%.1f MP", megapixels)},
    };
}

QList<InfoRow> ImageInfoContent::sourceRows(const PhotoItem& item)
{
    // A file path wins over an asset identifier, and the item's own id is the last resort. Full
    // decoding shows a space in the path as a space, not as "%20".
    QString identifier = item.id;
    if (item.fileURL)
        identifier = item.fileURL->path(QUrl::FullyDecoded);
    else if (item.assetIdentifier)
        identifier = *item.assetIdentifier;
    return {
        {QStringLiteral("Source"),
         item.isFromLibrary ? QStringLiteral("Photos Library") : QStringLiteral("File")},
        {item.isFromLibrary ? QStringLiteral("Photos Asset ID") : QStringLiteral("File ID"),
         identifier},
    };
}

QList<InfoRow> ImageInfoContent::dateRows(const PhotoItem& item)
{
    return {
        {QStringLiteral("Created"), dateText(item.creationDate)},
        {QStringLiteral("Modified"), dateText(item.modificationDate)},
    };
}

QList<InfoRow> ImageInfoContent::cameraRows(const ImageMetadata& metadata)
{
    QList<InfoRow> rows;
    for (const auto& [label, value] : metadata.infoRows())
        rows.append({label, value});
    return rows;
}

QList<StatusLine> ImageInfoContent::statusLines(const PhotoItem& item)
{
    // The mark and lock lines are there for every photo, in one of two forms; the library and
    // sharpness lines appear only when they apply, so the list has two to four entries.
    QList<StatusLine> lines;
    lines.append(item.isMarked ? StatusLine{QStringLiteral("trash.fill"), Theme::systemRed(),
                                            QStringLiteral("Marked for Deletion")}
                               : StatusLine{QStringLiteral("checkmark.circle"),
                                            Theme::systemGreen(), QStringLiteral("Not Marked")});
    lines.append(item.isLocked ? StatusLine{QStringLiteral("lock.fill"), Theme::systemYellow(),
                                            QStringLiteral("Locked")}
                               : StatusLine{QStringLiteral("lock.open"), Theme::textSecondary(),
                                            QStringLiteral("Unlocked")});
    if (item.isFromLibrary)
        lines.append({QStringLiteral("photo.on.rectangle"), Theme::systemGreen(),
                      QStringLiteral("From Photos Library")});
    // The cast drops the fraction instead of rounding, so 87.9 reads "Sharpness: 87/100".
    if (const std::optional<double> score = shownSharpness(item))
        lines.append({QStringLiteral("camera.metering.spot"), QColor(),
                      QStringLiteral("Sharpness: %1/100").arg(static_cast<long long>(*score))});
    return lines;
}

std::optional<QString> ImageInfoContent::coordinateText(const ImageMetadata& metadata)
{
    if (!metadata.gpsLatitude || !metadata.gpsLongitude)
        return std::nullopt;
    // QString::asprintf writes a decimal point whatever the user's locale, so the comma can only
    // be the separator between the two numbers.
    return QString::asprintf("%.6f, %.6f", *metadata.gpsLatitude, *metadata.gpsLongitude);
}

QString ImageInfoContent::pinTitle(const std::optional<QString>& placeName)
{
    return placeName ? *placeName : QStringLiteral("Photo Location");
}

} // namespace orvanta
