#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace orvanta {

// A count with its noun in the number it needs: "1 photo", "2 photos", "0 photos". English
// texts only: one takes the singular, every other count the plural.
//
// `grouped` writes the count with the default locale's digit grouping ("1,234 photos");
// otherwise the digits stand plain ("1234 photos").
QString counted(qint64 count, QStringView singular, QStringView plural, bool grouped = false);

// The noun alone, for texts that write the count apart from it.
QString nounFor(qint64 count, QStringView singular, QStringView plural);

} // namespace orvanta
