#pragma once

#include <QString>
#include <QtGlobal>

namespace orvanta {

// Byte counts as people read them next to files: decimal units (1 KB = 1000 bytes), the unit after
// the number, "0 KB" for nothing. KB are whole, MB carry one decimal, GB and larger two;
// trailing zeros are dropped ("2 MB", "2.5 MB", "1.23 GB"). The number uses the default locale's
// separators.
class ByteCountFormatter {
public:
    enum class Unit { bytes, kilobytes, megabytes, gigabytes, terabytes, petabytes, exabytes };

    // `largestUnit` limits the units, as the views that list file sizes do ("2,500 GB" rather than
    // "2.5 TB" with gigabytes as the largest unit).
    static QString string(qint64 byteCount, Unit largestUnit = Unit::exabytes);
};

} // namespace orvanta
