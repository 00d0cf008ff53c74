#pragma once

#include <QString>
#include <QVariant>

namespace orvanta {

// The user defaults: small preferences stored with QSettings under the keys the app uses.
// "Absent" means the key was never written (contains() is false).
class UserDefaults {
public:
    static bool contains(const QString& key);
    static QVariant value(const QString& key, const QVariant& fallback = {});
    static bool boolValue(const QString& key, bool fallback);
    static int intValue(const QString& key, int fallback);
    static double doubleValue(const QString& key, double fallback);
    static QString stringValue(const QString& key, const QString& fallback = {});
    static void setValue(const QString& key, const QVariant& value);
    static void remove(const QString& key);
    static void sync();
};

} // namespace orvanta
