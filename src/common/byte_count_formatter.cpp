#include "common/byte_count_formatter.h"

#include "common/plural.h"

#include <QLocale>

#include <array>

namespace orvanta {

namespace {

constexpr std::array<const char*, 7> kUnitNames = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};

// Decimals shown for each unit: bytes and KB whole, MB one, larger two.
constexpr int decimalsFor(int unit)
{
    return unit <= 1 ? 0 : unit == 2 ? 1 : 2;
}

constexpr unsigned long long pow10(int exponent)
{
    unsigned long long value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

} // namespace

QString ByteCountFormatter::string(qint64 byteCount, Unit largestUnit)
{
    if (byteCount == 0)
        return QStringLiteral("0 KB");

    // The magnitude fits an unsigned 64-bit integer even for the most negative count.
    const bool negative = byteCount < 0;
    const unsigned long long magnitude = negative
                                             ? 0ULL - static_cast<unsigned long long>(byteCount)
                                             : static_cast<unsigned long long>(byteCount);
    const int maxUnit = static_cast<int>(largestUnit);

    int unit = 0;
    while (unit < maxUnit && magnitude >= pow10(3 * (unit + 1)))
        ++unit;

    // Round in integers (half away from zero) to the unit's decimals; a result that reaches 1000
    // moves up to the next unit when one is allowed (999,999 bytes read "1 MB", not "1,000 KB").
    unsigned long long scaled = 0;
    int decimals = 0;
    for (;;) {
        decimals = decimalsFor(unit);
        const unsigned long long divisor = pow10(3 * unit - decimals);
        scaled = magnitude / divisor + (divisor > 1 && magnitude % divisor >= divisor / 2 ? 1 : 0);
        if (unit < maxUnit && unit > 0 && scaled >= 1000 * pow10(decimals)) {
            ++unit;
            continue;
        }
        break;
    }

    const unsigned long long whole = scaled / pow10(decimals);
    unsigned long long fraction = scaled % pow10(decimals);
    int fractionDigits = decimals;
    while (fractionDigits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --fractionDigits;
    }

    const QLocale locale;
    QString number = locale.toString(static_cast<qulonglong>(whole));
    if (fractionDigits > 0)
        number +=
            locale.decimalPoint() + QString::number(fraction).rightJustified(fractionDigits, u'0');
    if (negative)
        number.prepend(locale.negativeSign());

    if (unit == 0)
        return number + u' ' + nounFor(magnitude, u"byte", u"bytes");
    return number + u' ' + QLatin1String(kUnitNames[static_cast<std::size_t>(unit)]);
}

} // namespace orvanta
