/*
 * Converts filter settings to a JSON object and back. Both directions take their keys from the
 * same constants, so what is written is found again on reading. The reader goes through all the
 * fields first and asks for errors once, so a caller gets either complete settings or an error.
 */
#include "model/filter_settings.h"

#include <QJsonArray>

namespace orvanta {

namespace {
// These texts are part of the stored form: each key is required on reading, so renaming one makes
// objects saved earlier fail to load.
const QString kMinWidth = QStringLiteral("minWidth");
const QString kMinHeight = QStringLiteral("minHeight");
const QString kSkipVideos = QStringLiteral("skipVideos");
const QString kSkipScreenshots = QStringLiteral("skipScreenshots");
const QString kEnableSidecarHandling = QStringLiteral("enableSidecarHandling");
const QString kSkippedFormats = QStringLiteral("skippedFormats");
} // namespace

QJsonObject toJson(const FilterSettings& settings)
{
    // A QSet has no fixed order, so equal settings may list their formats differently from one
    // writing to the next.
    QJsonArray formats;
    for (const QString& format : settings.skippedFormats)
        formats.append(format);
    return QJsonObject{
        {kMinWidth, static_cast<qint64>(settings.minWidth)},
        {kMinHeight, static_cast<qint64>(settings.minHeight)},
        {kSkipVideos, settings.skipVideos},
        {kSkipScreenshots, settings.skipScreenshots},
        {kEnableSidecarHandling, settings.enableSidecarHandling},
        {kSkippedFormats, formats},
    };
}

template <>
Decoded<FilterSettings> fromJson<FilterSettings>(const QJsonObject& object)
{
    json::ObjectReader in(object);
    FilterSettings settings;
    settings.minWidth = in.required(kMinWidth, json::readInt64);
    settings.minHeight = in.required(kMinHeight, json::readInt64);
    settings.skipVideos = in.required(kSkipVideos, json::readBool);
    settings.skipScreenshots = in.required(kSkipScreenshots, json::readBool);
    settings.enableSidecarHandling = in.required(kEnableSidecarHandling, json::readBool);
    const QList<QString> formats = in.required(kSkippedFormats, json::listOf(json::readString));
    if (!in.ok())
        return std::unexpected(in.error());
    // Repeats collapse here: an array of jpg, jpg, png gives two formats.
    settings.skippedFormats = QSet<QString>(formats.begin(), formats.end());
    return settings;
}

} // namespace orvanta
