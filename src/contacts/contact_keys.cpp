/*
 * Reduces names and phone numbers to keys that match for probable duplicates, and measures how far
 * apart two names are. Names are put in lower case before they are composed, trimmed or split; the
 * trimming and cluster steps expect that and do not lower the text themselves. For distances, a
 * GraphemeTable turns each cluster into an integer, and the edit-distance loops compare only
 * integers. Sequences to be compared must therefore come from the same table, which numbers longer
 * clusters in the order it first meets them.
 */
#include "contacts/contact_keys.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace orvanta {

namespace {

// A tab is a control character, not a space separator, so it needs its own test. A no-break space
// is a separator and is trimmed too.
bool isTrimmedSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Clusters of more than one code point get numbers above every code point.
constexpr std::uint32_t kFirstClusterId = 0x110000;

constexpr char16_t kCapitalSigma = 0x03a3;

// Composed text is left as it is: below the first combining mark nothing composes.
bool isComposedForSure(QStringView text)
{
    // False only means that normalisation must run: Greek or Cyrillic text fails this test even
    // when it is already composed.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300; });
}

} // namespace

QString contactLowerCase(QString text)
{
    // Qt maps each character as Unicode's full mapping does, but always the capital sigma to
    // "σ": its final form depends on the letters around it. Only such text goes to ICU (the
    // root locale, so no language's own rules).
    if (!text.contains(QChar(kCapitalSigma)))
        return std::move(text).toLower();
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Lower case can be longer than the source ("İ" becomes two units), so a little room is added.
    // If that is not enough, ICU reports the length it needs and the second round has it.
    QString lower(text.size() + 8, Qt::Uninitialized);
    for (;;) {
        // Reset in every round: ICU does nothing when it is handed a status that already holds a
        // failure.
        UErrorCode status = U_ZERO_ERROR;
        const int32_t written =
            u_strToLower(reinterpret_cast<UChar*>(lower.data()), static_cast<int32_t>(lower.size()),
                         source, length, "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            lower.resize(written);
            continue;
        }
        // A result that exactly fills the buffer gives only a "not terminated" warning, which is
        // no failure; the length comes from `written`.
        if (U_FAILURE(status))
            return std::move(text).toLower();
        lower.resize(written);
        return lower;
    }
}

QString contactComparableName(QString name)
{
    // Composition comes last because lower-casing can itself produce a combining mark.
    QString lower = contactLowerCase(std::move(name));
    if (isComposedForSure(lower))
        return lower;
    return lower.normalized(QString::NormalizationForm_C);
}

QString contactNameKey(const Contact& contact)
{
    const QString name = contactComparableName(contactFullName(contact).value_or(QString()));
    // The view points into the local `name`, so the key has to be copied out before returning.
    return contactNameKeyOfLowerName(name).toString();
}

// The result is a view into the caller's text and lives no longer than it. A name of nothing but
// spaces gives an empty view.
QStringView contactNameKeyOfLowerName(QStringView name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isTrimmedSpace(name[begin]))
        ++begin;
    while (end > begin && isTrimmedSpace(name[end - 1]))
        --end;
    return name.sliced(begin, end - begin);
}

QString contactPhoneKey(QStringView phone)
{
    QString key;
    key.reserve(phone.size());
    writeContactPhoneKey(phone, key);
    return key;
}

// For example, "+1 212 555 0123" collects "12125550123", 11 numerals, and loses its "1", so it
// equals the key of "(212) 555-0123". Digits are kept as written, so the same number in two
// scripts gives two keys.
void writeContactPhoneKey(QStringView phone, QString& key)
{
    key.resize(0);
    qsizetype count = 0;
    for (qsizetype i = 0; i < phone.size(); ++i) {
        char32_t code = phone[i].unicode();
        // A surrogate pair is looked up as one code point; a lone surrogate has no numeric type
        // and is skipped below.
        if (phone[i].isHighSurrogate() && i + 1 < phone.size() && phone[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(phone[i], phone[i + 1]);
            ++i;
        }
        if (u_getIntPropertyValue(static_cast<UChar32>(code), UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            continue;
        if (QChar::requiresSurrogates(code)) {
            key += QChar(QChar::highSurrogate(code));
            key += QChar(QChar::lowSurrogate(code));
        } else {
            key += QChar(static_cast<char16_t>(code));
        }
        // Counts code points, since `key.size()` would count a numeral outside the basic plane
        // twice.
        ++count;
    }
    // Fewer digits than the shortest subscriber number name no one line: a vanity number
    // ("1 800 ELEPHANT" keeps only "1800") or an extension would group strangers.
    if (count < kShortestPhoneKey) {
        key.resize(0);
        return;
    }
    // A North American number with its country code: the ten digits alone.
    if (count == 11 && key.startsWith(u'1'))
        key.remove(0, 1);
}

std::vector<std::uint32_t> GraphemeTable::clusters(const QString& lowerCaseText)
{
    std::vector<std::uint32_t> ids;
    ids.reserve(static_cast<std::size_t>(lowerCaseText.size()));
    appendClusters(lowerCaseText, ids);
    return ids;
}

void GraphemeTable::appendClusters(const QString& lowerCaseText, std::vector<std::uint32_t>& ids)
{
    // Each ASCII character is a cluster of its own, except that CR and LF together form one, so
    // text with a CR takes the full path.
    const bool plain = std::all_of(lowerCaseText.begin(), lowerCaseText.end(),
                                   [](QChar c) { return c.unicode() < 0x80 && c != u'\r'; });
    if (plain) {
        for (const QChar c : lowerCaseText)
            ids.push_back(c.unicode());
        return;
    }
    const QString text = lowerCaseText.normalized(QString::NormalizationForm_C);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).sliced(start, next - start);
        start = next;
        // Single code points stand for themselves, which matches the numbers of the ASCII path.
        if (cluster.size() == 1) {
            ids.push_back(cluster[0].unicode());
        } else if (cluster.size() == 2 && cluster[0].isHighSurrogate() &&
                   cluster[1].isLowSurrogate()) {
            ids.push_back(QChar::surrogateToUcs4(cluster[0], cluster[1]));
        } else {
            const auto found = m_ids.constFind(cluster.toString());
            if (found != m_ids.cend()) {
                ids.push_back(*found);
            } else {
                // Entries are never removed, so the size before insertion is an unused number:
                // 0x110000 first, then 0x110001.
                const auto id = kFirstClusterId + static_cast<std::uint32_t>(m_ids.size());
                m_ids.insert(cluster.toString(), id);
                ids.push_back(id);
            }
        }
    }
}

int boundedDistance(const std::uint32_t* a, std::size_t aLength, const std::uint32_t* b,
                    std::size_t bLength, int limit)
{
    const int la = static_cast<int>(aLength);
    const int lb = static_cast<int>(bLength);
    const int over = limit + 1;
    if (std::abs(la - lb) > limit)
        return over;
    // Kept per thread to reuse their memory without sharing it between concurrent calls; both are
    // refilled below.
    thread_local std::vector<int> previousRow;
    thread_local std::vector<int> currentRow;
    previousRow.assign(static_cast<std::size_t>(lb) + 2, over);
    currentRow.assign(static_cast<std::size_t>(lb) + 2, over);
    for (int j = 0; j <= std::min(lb, limit); ++j)
        previousRow[j] = j;
    // Only cells within `limit` of the diagonal can stay within the limit.
    for (int i = 1; i <= la; ++i) {
        // With a limit of 2, row 5 covers columns 3 to 7 at most.
        const int low = std::max(1, i - limit);
        const int high = std::min(lb, i + limit);
        // The cell left of the band is read by the first step. It is the real column 0 only when
        // the band starts at 1; elsewhere it must be overwritten, as the swapped row holds older
        // values.
        currentRow[low - 1] = low == 1 ? std::min(i, over) : over;
        int rowMinimum = currentRow[low - 1];
        for (int j = low; j <= high; ++j) {
            const int substitution = previousRow[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            const int value =
                std::min({substitution, previousRow[j] + 1, currentRow[j - 1] + 1, over});
            currentRow[j] = value;
            rowMinimum = std::min(rowMinimum, value);
        }
        // The next row's band reaches one column further and reads this cell from above.
        if (high + 1 <= lb)
            currentRow[high + 1] = over;
        // Row minima never decrease, so no later row can come back within the limit.
        if (rowMinimum > limit)
            return over;
        std::swap(previousRow, currentRow);
    }
    // The length check at the top keeps the last column inside the final row's band. After the
    // swap, that row is `previousRow`.
    return std::min(previousRow[lb], over);
}

int contactNameDistance(const QString& a, const QString& b)
{
    // One table for both names, so that equal clusters get equal numbers.
    GraphemeTable table;
    const std::vector<std::uint32_t> x = table.clusters(contactLowerCase(a));
    const std::vector<std::uint32_t> y = table.clusters(contactLowerCase(b));
    if (x.empty())
        return static_cast<int>(y.size());
    if (y.empty())
        return static_cast<int>(x.size());
    // Two rows of the table.
    std::vector<int> previous(y.size() + 1);
    std::vector<int> current(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= x.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= y.size(); ++j)
            current[j] = std::min({previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1),
                                   previous[j] + 1, current[j - 1] + 1});
        std::swap(previous, current);
    }
    // The last swap left the finished row in `previous`. "Anna" and "Hanna" give 1, for the one
    // inserted letter.
    return previous[y.size()];
}

} // namespace orvanta
