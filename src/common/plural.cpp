/*
 * Chooses between two nouns by testing for exactly one, so 0 and -1 both take the plural, whatever
 * the grouping of digits.
 */
#include "common/plural.h"

#include <QLocale>

namespace orvanta {

QString nounFor(qint64 count, QStringView singular, QStringView plural)
{
    return (count == 1 ? singular : plural).toString();
}

QString counted(qint64 count, QStringView singular, QStringView plural, bool grouped)
{
    const QString number = grouped ? QLocale().toString(count) : QString::number(count);
    return number + u' ' + nounFor(count, singular, plural);
}

} // namespace orvanta
