/*
 * Reads and writes preferences through a QSettings object made anew for each call, so nothing is
 * held here between calls. The typed getters go through value() and give the caller's fallback
 * when the key is absent.
 */
#include "common/user_defaults.h"

#include <QSettings>

namespace orvanta {

namespace {
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Orvanta", "Orvanta");
}
} // namespace

bool UserDefaults::contains(const QString& key)
{
    return store().contains(key);
}

QVariant UserDefaults::value(const QString& key, const QVariant& fallback)
{
    return store().value(key, fallback);
}

bool UserDefaults::boolValue(const QString& key, bool fallback)
{
    const QVariant v = value(key);
    // Stored text "false", "0" or "" converts to false, other text to true.
    return v.isValid() ? v.toBool() : fallback;
}

int UserDefaults::intValue(const QString& key, int fallback)
{
    bool ok = false;
    // An absent key gives an invalid QVariant, which fails to convert, so `ok` covers both absent
    // and unreadable numbers.
    const int v = value(key).toInt(&ok);
    return ok ? v : fallback;
}

double UserDefaults::doubleValue(const QString& key, double fallback)
{
    bool ok = false;
    const double v = value(key).toDouble(&ok);
    return ok ? v : fallback;
}

QString UserDefaults::stringValue(const QString& key, const QString& fallback)
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    store().setValue(key, value);
}

void UserDefaults::remove(const QString& key)
{
    store().remove(key);
}

void UserDefaults::sync()
{
    store().sync();
}

} // namespace orvanta
