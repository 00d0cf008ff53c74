#pragma once

#include "platform/contacts/contact.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace orvanta {

// Text in lower case by Unicode's full default mapping, whatever the locale: a capital sigma at
// the end of a word becomes "ς", "İ" becomes "i" with a combining dot, "ẞ" becomes "ß".
QString contactLowerCase(QString text);

// A name as the rules compare it: in lower case as above, then canonically composed, so that an
// accent typed as its own mark names the same person.
QString contactComparableName(QString name);

// The key of the same-name rule: the comparable full name, trimmed at both ends of space
// separators and tabs only (line breaks stay).
QString contactNameKey(const Contact& contact);

// The same key from the comparable full name.
QStringView contactNameKeyOfLowerName(QStringView comparableName);

// The key of the same-phone rule: every numeric code point of the text (digits of any script,
// fractions, numerals), without the leading "1" of an 11-digit result. Empty (the number takes
// no part) when fewer than kShortestPhoneKey numerals are found.
inline constexpr qsizetype kShortestPhoneKey = 7;
QString contactPhoneKey(QStringView phone);
// The same written into `key`, reusing its memory.
void writeContactPhoneKey(QStringView phone, QString& key);

// Case-insensitive edit distance over user-perceived characters (canonically equivalent ones
// are equal): insertions, deletions and substitutions cost 1.
int contactNameDistance(const QString& a, const QString& b);

// Grapheme clusters as numbers, equal for equal clusters; one table serves many names.
class GraphemeTable {
public:
    // The lower-case text's clusters after canonical composition.
    std::vector<std::uint32_t> clusters(const QString& lowerCaseText);
    // The same, appended to `out`.
    void appendClusters(const QString& lowerCaseText, std::vector<std::uint32_t>& out);

private:
    QHash<QString, std::uint32_t> m_ids;
};

// Levenshtein distance of two cluster sequences when it is at most `limit`, else limit + 1.
int boundedDistance(const std::uint32_t* a, std::size_t aLength, const std::uint32_t* b,
                    std::size_t bLength, int limit);

} // namespace orvanta
