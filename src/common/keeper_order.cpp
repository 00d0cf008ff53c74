#include "common/keeper_order.h"

#include <algorithm>

namespace orvanta {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The end of the run of digits that starts at `from`.
qsizetype digitsEnd(QStringView text, qsizetype from)
{
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    int zerosTie = 0; // the first difference in leading zeros, for texts equal otherwise
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype endA = digitsEnd(a, i);
            const qsizetype endB = digitsEnd(b, j);
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA + 1 < endA && a[startA] == u'0')
                ++startA;
            while (startB + 1 < endB && b[startB] == u'0')
                ++startB;
            // Without leading zeros, a longer run is a larger number; runs of one length
            // compare digit by digit. No run is ever converted, so any length is fine.
            if (const qsizetype lengths = (endA - startA) - (endB - startB))
                return sign(lengths);
            if (const int digits =
                    a.sliced(startA, endA - startA).compare(b.sliced(startB, endB - startB)))
                return digits < 0 ? -1 : 1;
            if (zerosTie == 0)
                zerosTie = sign((startA - i) - (startB - j));
            i = endA;
            j = endB;
            continue;
        }
        const char32_t ca = a[i].toCaseFolded().unicode();
        const char32_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (const qsizetype rest = (a.size() - i) - (b.size() - j))
        return sign(rest);
    if (zerosTie != 0)
        return zerosTie;
    const int plain = a.compare(b);
    return plain < 0 ? -1 : (plain > 0 ? 1 : 0);
}

bool keepsBefore(const KeeperKey& a, const KeeperKey& b)
{
    if (a.modifiedMSecs != b.modifiedMSecs) {
        if (!a.modifiedMSecs || !b.modifiedMSecs)
            return a.modifiedMSecs.has_value();
        return *a.modifiedMSecs < *b.modifiedMSecs;
    }
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    return naturalCompare(a.path, b.path) < 0;
}

} // namespace orvanta
