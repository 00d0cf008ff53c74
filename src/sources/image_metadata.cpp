/*
 * Lists one record's labelled values and finds the labels on which two records differ, both
 * through one table that ties each label to a field, so the table's order is also the panel's
 * order.
 */
#include "sources/image_metadata.h"

namespace orvanta {

namespace {

struct TextField {
    const char* label;
    std::optional<QString> ImageMetadata::*field;
};

// The rows of the panel; the first ten also take part in the differing labels.
constexpr TextField kRows[] = {
    {"Make", &ImageMetadata::cameraMake},
    {"Model", &ImageMetadata::cameraModel},
    {"Lens", &ImageMetadata::lens},
    {"Focal Length", &ImageMetadata::focalLength},
    {"Aperture", &ImageMetadata::aperture},
    {"Shutter Speed", &ImageMetadata::shutterSpeed},
    {"ISO", &ImageMetadata::iso},
    {"Exposure Comp.", &ImageMetadata::exposureCompensation},
    {"Flash", &ImageMetadata::flash},
    {"White Balance", &ImageMetadata::whiteBalance},
    {"Color Space", &ImageMetadata::colorSpace},
    {"Software", &ImageMetadata::software},
};
// Counts from the top of kRows, so a row inserted or moved there changes what is compared; Color
// Space and Software are shown only.
constexpr int kComparedRows = 10;

} // namespace

QList<std::pair<QString, QString>> ImageMetadata::infoRows() const
{
    QList<std::pair<QString, QString>> rows;
    for (const TextField& row : kRows) {
        // Skips absent fields; a present but empty text still gets its row.
        if (const auto& value = this->*row.field)
            rows.append({QString::fromLatin1(row.label), *value});
    }
    return rows;
}

QSet<QString> ImageMetadata::differingLabels(const ImageMetadata& a, const ImageMetadata& b)
{
    QSet<QString> labels;
    for (int i = 0; i < kComparedRows; ++i) {
        if (a.*kRows[i].field != b.*kRows[i].field)
            labels.insert(QString::fromLatin1(kRows[i].label));
    }
    if (a.width != b.width || a.height != b.height)
        labels.insert(QStringLiteral("Dimensions"));
    // QDateTime compares instants, so 12:00 UTC equals 14:00 at UTC+2.
    if (a.captureDate != b.captureDate)
        labels.insert(QStringLiteral("Date"));
    return labels;
}

} // namespace orvanta
