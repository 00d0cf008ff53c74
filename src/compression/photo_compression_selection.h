#pragma once

#include "compression/compression_method.h"
#include "model/photo_item.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>

namespace orvanta {

// What the photo compression screen derives from the photo list, its selection, the method and
// the quality: pure functions, in the order of the list.
namespace PhotoCompressionSelection {

// The still images of the list (videos, Live Photos and unknown kinds left out).
QList<PhotoItem> imagePhotos(const QList<PhotoItem>& photos);
// The images that have a file.
QList<PhotoItem> compressiblePhotos(const QList<PhotoItem>& photos);
// The compressible photos that are selected, without earlier copies while converting to HEIF:
// what a batch compresses and the estimate counts.
QList<PhotoItem> selectedCompressiblePhotos(const QList<PhotoItem>& photos,
                                            const QSet<QString>& selectedIDs,
                                            CompressionMethod method);

// A copy made earlier: its name holds "_compressed".
bool isEarlierCopy(const PhotoItem& item);
// Shown but not selectable: no file, or an earlier copy while converting to HEIF.
bool isUnavailable(const PhotoItem& item, CompressionMethod method);

// The part of a file expected to disappear.
double fractionSaved(CompressionMethod method, double quality);
// The sum of each photo's size times the fraction, each product truncated.
std::int64_t estimatedSavings(const QList<PhotoItem>& selected, CompressionMethod method,
                              double quality);

// The slider holds k; quality = (10 + 5k) / 100, so the values are exact.
double qualityForStep(int step);
int stepForQuality(double quality);
// "55%": the whole-number part of quality × 100.
QString qualityText(double quality);

// "Compress Selection", "Compress 1 Photo", "Compress 1,234 Photos".
QString compressButtonTitle(qsizetype count);

} // namespace PhotoCompressionSelection

} // namespace orvanta
