/*
 * Supplies the texts shown for comparison methods and bitmap sizes, and converts the settings to
 * and from JSON. Writing and reading use the same keys, so a renamed or added key has to change in
 * both functions. A bitmap size travels as its plain number and is matched against the known sizes
 * when read, while the mode and method go through the shared enum helpers.
 */
#include "comparison/comparison_settings.h"

using namespace Qt::StringLiterals;

namespace orvanta {

QString description(ComparisonMethod method)
{
    switch (method) {
    case ComparisonMethod::bitmaps:
        // Leaves the switch to share the final return, which also serves a value outside the
        // enumerators. costNote() and the bitmap size description use the same pattern for their
        // default case.
        break;
    case ComparisonMethod::histograms:
        return u"Compares the color distribution of photos using histograms. Effective for finding "
               "images with similar color palettes regardless of composition."_s;
    case ComparisonMethod::subjects:
        return u"Uses on-device feature analysis to compare the primary subjects in photos. Best "
               u"for "
               "matching photos of the same person or object."_s;
    }
    return u"Resizes photos to small thumbnails and compares pixel data directly. Works well for "
           "near-identical images with minor edits or crops."_s;
}

QString costNote(ComparisonMethod method)
{
    switch (method) {
    case ComparisonMethod::bitmaps:
        break;
    case ComparisonMethod::histograms:
        return u"Moderate \u2014 histogram computation is efficient but comparison is O(n\u00B2) across groups."_s;
    case ComparisonMethod::subjects:
        return u"Slow \u2014 requires on-device feature analysis per photo. Best used on smaller collections."_s;
    }
    return u"Fast \u2014 scales linearly with photo count and bitmap size."_s;
}

std::optional<BitmapSize> bitmapSizeFromRaw(std::int64_t pixels)
{
    // Only an exact match counts; a number between two sizes gives nothing instead of being
    // rounded to the nearest.
    for (BitmapSize size : kAllBitmapSizes)
        if (rawValue(size) == pixels)
            return size;
    return std::nullopt;
}

QString pickerLabel(BitmapSize size)
{
    // A raw value of 32 becomes "32×32".
    const QString edge = QString::number(rawValue(size));
    return edge + u'\u00D7' + edge;
}

QString description(BitmapSize size)
{
    switch (size) {
    case BitmapSize::size16:
        return u"Fastest comparison, lowest precision. Good for finding obvious duplicates in very large libraries."_s;
    case BitmapSize::size32:
        break;
    case BitmapSize::size48:
        return u"Balanced speed and accuracy. Catches subtle differences while remaining performant."_s;
    case BitmapSize::size64:
        return u"High precision comparison. Recommended for finding near-duplicates with minor edits."_s;
    case BitmapSize::size96:
        return u"Maximum precision, slowest comparison. Best for small collections where accuracy is critical."_s;
    }
    return u"Fast comparison with reasonable precision. Recommended starting point for most workflows."_s;
}

namespace {
// Fails in two ways: a value that cannot be read as an integer keeps the reader's own error, while
// an integer that matches no size gets an error naming the path and the number.
Decoded<BitmapSize> readBitmapSize(const QJsonValue& value, const QString& path)
{
    auto pixels = json::readInt64(value, path);
    if (!pixels)
        return std::unexpected(pixels.error());
    if (auto size = bitmapSizeFromRaw(*pixels))
        return *size;
    return std::unexpected(json::invalidValue(path, u"%1 is not a bitmap size"_s.arg(*pixels)));
}
} // namespace

QJsonObject toJson(const ComparisonSettings& settings)
{
    QJsonObject o;
    o.insert(u"mode"_s, json::enumValue(settings.mode));
    o.insert(u"method"_s, json::enumValue(settings.method));
    // Written as a number, the form readBitmapSize() expects.
    o.insert(u"bitmapSize"_s, rawValue(settings.bitmapSize));
    o.insert(u"blurRadius"_s, settings.blurRadius);
    o.insert(u"alignColors"_s, settings.alignColors);
    o.insert(u"grayscale"_s, settings.grayscale);
    o.insert(u"timeGap"_s, settings.timeGap);
    o.insert(u"matchingLevel"_s, settings.matchingLevel);
    return o;
}

template <>
Decoded<ComparisonSettings> fromJson<ComparisonSettings>(const QJsonObject& object)
{
    // The reader remembers failures while the fields are filled in one after another, so the
    // settings may be incomplete until ok() has been checked at the end. They are returned only
    // after that check; otherwise the caller gets the reader's error and no partial settings.
    json::ObjectReader in(object);
    ComparisonSettings s;
    s.mode = in.required(u"mode"_s, json::readEnum<ComparisonMode>);
    s.method = in.required(u"method"_s, json::readEnum<ComparisonMethod>);
    s.bitmapSize = in.required(u"bitmapSize"_s, readBitmapSize);
    s.blurRadius = in.required(u"blurRadius"_s, json::readDouble);
    s.alignColors = in.required(u"alignColors"_s, json::readBool);
    s.grayscale = in.required(u"grayscale"_s, json::readBool);
    s.timeGap = in.required(u"timeGap"_s, json::readDouble);
    s.matchingLevel = in.required(u"matchingLevel"_s, json::readDouble);
    if (!in.ok())
        return std::unexpected(in.error());
    return s;
}

} // namespace orvanta
