#pragma once

#include <QSettings>
#include <QStringList>

namespace orvanta::test {

// Every key in the user defaults, as the application's QSettings store holds them.
inline QStringList storedPreferenceKeys()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Orvanta", "Orvanta");
    return store.allKeys();
}

} // namespace orvanta::test
