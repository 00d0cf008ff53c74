/*
 * Checks the service's grouping of similar contact names against a direct reference that compares
 * names pair by pair. Both sides get the same contacts and distance and are reduced to lists of
 * identifiers, so a difference in membership, in group order or in the order within a group fails
 * the test. The reference turns names into numbered characters, measures edit distances on the
 * numbers and collects groups greedily.
 */
#include "contacts/contact_cleanup_service.h"
#include "platform/contacts/vcard_contact.h"
#include "platform/contacts/vcard_document.h"

#include "support/contact_fixtures.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QTextBoundaryFinder>

#include <random>
#include <vector>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// User-perceived characters of the canonically composed text, each numbered by its text.
std::vector<int> graphemes(const QString& text, QHash<QString, int>& numbers)
{
    // Composing first makes "é" and "e" plus U+0301 the same single cluster, so two spellings of
    // one letter cost no edit.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, composed);
    std::vector<int> clusters;
    qsizetype start = 0;
    // The finder gives -1 once it is past the end, which stops the loop; an empty text yields an
    // empty list.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        const QString cluster = composed.mid(start, next - start);
        start = next;
        // The table is shared by all names of one run, so equal numbers mean equal clusters across
        // names too.
        clusters.push_back(numbers.contains(cluster) ? numbers[cluster]
                                                     : (numbers[cluster] = int(numbers.size())));
    }
    return clusters;
}

// Whether the edit distance is within `limit`; a row whose smallest cell is over the limit
// ends the count, as no later row can come back under it.
bool within(const std::vector<int>& a, const std::vector<int>& b, int limit)
{
    // previous[j] is the distance from the items of a taken so far to the first j items of b. For
    // "abx" against "ax" the rows are 0 1 2, 1 0 1, 2 1 1 and 3 2 1, so the distance is 1.
    static std::vector<int> previous, current;
    previous.resize(b.size() + 1);
    current.resize(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        int smallest = current[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1),
                                   previous[j] + 1, current[j - 1] + 1});
            smallest = std::min(smallest, current[j]);
        }
        if (smallest > limit)
            return false;
        std::swap(previous, current);
    }
    // The last swap left the finished row in previous; with an empty a it is still the starting
    // row, which gives b's length.
    return previous[b.size()] <= limit;
}

// The rule as written: each contact not yet taken opens a group and compares its name with
// every later contact not yet taken. (Names whose lengths differ by more than the distance are
// not compared: their distance is at least that difference.)
QList<QStringList> bruteForce(const QList<Contact>& contacts, int maxDistance)
{
    QHash<QString, int> numbers;
    std::vector<std::vector<int>> names;
    for (const Contact& contact : contacts)
        names.push_back(graphemes(contactFullName(contact).value_or(QString()).toLower(), numbers));
    QList<QStringList> groups;
    std::vector<bool> processed(contacts.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (processed[i] || names[i].empty())
            continue;
        QStringList group{contacts[i].identifier};
        processed[i] = true;
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            if (processed[j] || names[j].empty() || names[i].size() < 3 || names[j].size() < 3 ||
                std::abs(int(names[i].size()) - int(names[j].size())) > maxDistance)
                continue;
            // Names are measured against the opener, not the other members: at distance 1, "aaaa"
            // takes "aaab" but leaves "aabb", two edits away, free to open its own group.
            if (within(names[i], names[j], maxDistance)) {
                group.append(contacts[j].identifier);
                processed[j] = true;
            }
        }
        if (group.size() >= 2)
            groups.append(group);
    }
    return groups;
}

QList<QStringList> blocked(const QList<Contact>& contacts, int maxDistance)
{
    QList<QStringList> groups;
    for (const QList<Contact>& group :
         ContactCleanupService::similarNameGroups(contacts, maxDistance)) {
        QStringList ids;
        for (const Contact& contact : group)
            ids.append(contact.identifier);
        groups.append(ids);
    }
    return groups;
}

QList<Contact> generatedContacts(int count, unsigned seed)
{
    const VCardDocument doc =
        VCardDocument::parse(generateContactBook(count, seed).vcards, "book.vcf");
    QList<Contact> contacts;
    for (const VCardCard& card : doc.cards)
        contacts.append(contactFromCard(card, QString::number(card.ordinal)));
    return contacts;
}

// Short names over a tiny alphabet: chains of near names everywhere, so that the order in
// which contacts are taken matters.
QList<Contact> crowdedContacts(int count, unsigned seed)
{
    // The standard fixes this generator's output for a seed, so a failure comes back with the same
    // names.
    std::mt19937 random(seed);
    const QStringList letters = {"a", "b", "é", "e\u0301", "x", " ", "Ç"};
    QList<Contact> contacts;
    for (int i = 0; i < count; ++i) {
        QString given;
        const int length = 1 + int(random() % 6);
        for (int k = 0; k < length; ++k)
            given += letters[int(random() % letters.size())];
        contacts.append(makeContact(QString::number(i), given, QString()));
    }
    return contacts;
}

} // namespace

TEST(SimilarNames, TheIndexFindsWhatComparingEveryPairFinds)
{
    const QList<Contact> book = generatedContacts(2000, 7);
    const QList<QStringList> expected = bruteForce(book, 2);
    // Keeps the comparison below from passing on two empty results.
    EXPECT_GT(expected.size(), 40);
    EXPECT_EQ(blocked(book, 2), expected);

    for (const int distance : {0, 1, 2, 3}) {
        const QList<Contact> crowded = crowdedContacts(600, 11 + distance);
        const QList<QStringList> brute = bruteForce(crowded, distance);
        EXPECT_GT(brute.size(), 10) << distance;
        EXPECT_EQ(blocked(crowded, distance), brute) << distance;
    }
}

TEST(SimilarNames, LongNamesAreComparedWithTheNamesNearTheirLength)
{
    // The first three names form one group and the next three, of 62 or 63 characters, another.
    // The last is three insertions from base, the opener; being two from base + "x" does not help
    // it, as that name is already taken.
    QList<Contact> contacts;
    const QString base = QString("Bartholomew Montgomery-Featherstonehaugh ").repeated(2);
    int id = 0;
    for (const QString& name : {base, base + "x", base.left(base.size() - 2) + "yz", base.left(62),
                                base.left(63), base.left(61) + "q", base + "xyz"})
        contacts.append(makeContact(QString::number(id++), name, QString()));
    EXPECT_EQ(blocked(contacts, 2), bruteForce(contacts, 2));
    EXPECT_EQ(blocked(contacts, 2).size(), 2);
}
