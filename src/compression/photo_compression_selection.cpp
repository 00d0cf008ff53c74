/*
 * Filters a photo list down to what a batch may compress, and turns the method and quality into an
 * estimate and labels. The selection filter rests on isUnavailable, which in turn asks
 * isEarlierCopy, so a rule changed there reaches the batch too. Nothing is kept between calls, and
 * every filter returns a new list in the order given.
 */
#include "compression/photo_compression_selection.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace orvanta::PhotoCompressionSelection {

QList<PhotoItem> imagePhotos(const QList<PhotoItem>& photos)
{
    QList<PhotoItem> images;
    for (const PhotoItem& item : photos)
        if (item.mediaType == PhotoItem::MediaType::image)
            images.append(item);
    return images;
}

QList<PhotoItem> compressiblePhotos(const QList<PhotoItem>& photos)
{
    QList<PhotoItem> compressible;
    for (const PhotoItem& item : photos)
        if (item.mediaType == PhotoItem::MediaType::image && item.fileURL)
            compressible.append(item);
    return compressible;
}

QList<PhotoItem> selectedCompressiblePhotos(const QList<PhotoItem>& photos,
                                            const QSet<QString>& selectedIDs,
                                            CompressionMethod method)
{
    QList<PhotoItem> selected;
    if (selectedIDs.isEmpty())
        return selected;
    for (const PhotoItem& item : photos)
        if (item.mediaType == PhotoItem::MediaType::image && item.fileURL &&
            selectedIDs.contains(item.id) && !isUnavailable(item, method))
            selected.append(item);
    return selected;
}

bool isEarlierCopy(const PhotoItem& item)
{
    // The match is case-sensitive and may sit anywhere in the name, so "trip_compressed (1).heic"
    // counts as a copy and "trip_Compressed.heic" does not.
    return item.fileName.contains(QLatin1String("_compressed"));
}

bool isUnavailable(const PhotoItem& item, CompressionMethod method)
{
    return !item.fileURL || (method == CompressionMethod::heifConversion && isEarlierCopy(item));
}

double fractionSaved(CompressionMethod method, double quality)
{
    switch (method) {
    case CompressionMethod::heifConversion:
        return 0.35;
    case CompressionMethod::qualityReduction:
        // Quality 0.55 gives 0.45 × 0.6 = 0.27; at 0.9 the product is only 0.06, so the floor of
        // 0.1 applies.
        return std::max((1.0 - quality) * 0.6, 0.1);
    case CompressionMethod::resolutionDownscale:
        return 0.45;
    }
    return 0;
}

std::int64_t estimatedSavings(const QList<PhotoItem>& selected, CompressionMethod method,
                              double quality)
{
    const double fraction = fractionSaved(method, quality);
    std::int64_t sum = 0;
    // Truncating per photo can lower the sum: three files of 3 bytes at 0.45 give 1 + 1 + 1 = 3,
    // not 4.
    for (const PhotoItem& item : selected)
        sum += std::int64_t(double(item.fileSize) * fraction);
    return sum;
}

double qualityForStep(int step)
{
    return double(10 + 5 * step) / 100.0;
}

int stepForQuality(double quality)
{
    // Rounding absorbs floating-point error before the clamp: 0.55 gives 45 / 5 = step 9, while
    // 0.07 rounds to -1 and becomes step 0. Step 18 is 100%.
    return std::clamp(int(std::lround((quality * 100.0 - 10.0) / 5.0)), 0, 18);
}

QString qualityText(double quality)
{
    // The small nudge keeps 0.55 × 100 = 55.000000000000007 and 0.29 × 100 = 28.999… whole.
    return QString::number(int(std::floor(quality * 100.0 + 1e-9))) + QLatin1Char('%');
}

QString compressButtonTitle(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("Compress Selection");
    if (count == 1)
        return QStringLiteral("Compress 1 Photo");
    // The default locale groups the digits, so the separator follows the user's settings.
    return QStringLiteral("Compress %1 Photos").arg(QLocale().toString(qint64(count)));
}

} // namespace orvanta::PhotoCompressionSelection
