/*
 * Turns a photo's dimensions, byte count, date and vanished path into display text.
 */
#include "ui/browse/detail_texts.h"

#include "common/byte_count_formatter.h"

#include <QDir>
#include <QLocale>

namespace orvanta {

QString DetailTexts::pixelSize(std::int64_t width, std::int64_t height)
{
    return QStringLiteral("%1 \u00D7 %2").arg(width).arg(height);
}

QString DetailTexts::fileSize(std::int64_t bytes)
{
    return ByteCountFormatter::string(bytes, ByteCountFormatter::Unit::gigabytes);
}

QString DetailTexts::longDate(const QDateTime& date)
{
    // The quotes keep "at" literal, since a bare "a" would be read as an AM/PM marker. The order
    // is fixed; the locale supplies the names.
    return QLocale().toString(date.toLocalTime(),
                              QStringLiteral("dddd, MMMM d, yyyy 'at' h:mm AP"));
}

QString DetailTexts::fileGone(const QString& path)
{
    return QStringLiteral("This file is no longer at ") + QDir::toNativeSeparators(path) + u'.';
}

} // namespace orvanta
