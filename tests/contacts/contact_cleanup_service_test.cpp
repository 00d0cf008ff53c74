/*
 * Checks how duplicate contacts are found, sorted and merged, with a fake store in place of a real
 * address book. Groups from the service are reduced to a reason and a list of identifiers, which
 * makes them easy to compare. A large generated book is searched both by the service and by a
 * slow, plain version of the same rules, and the two must agree; a table of small cases then pins
 * each rule down. The last tests cover the sort order and the single save request that a merge
 * sends to the store.
 */
#include "contacts/contact_cleanup_service.h"

#include "platform/contacts/vcard_contact.h"
#include "platform/contacts/vcard_document.h"
#include "support/contact_fixtures.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

using namespace orvanta;
using namespace orvanta::test;

namespace {

// A group without its own id, so that groups from two searches can be equal. The order of the
// identifiers counts in the comparison, since it shows the order in which the contacts were
// sorted.
struct Found {
    QString reason;
    QStringList ids;
    friend bool operator==(const Found&, const Found&) = default;
    // GoogleTest finds this function by its name and prints reason and identifiers in a failure
    // instead of raw bytes.
    friend void PrintTo(const Found& f, std::ostream* os)
    {
        *os << f.reason.toStdString() << " [" << f.ids.join(",").toStdString() << "]";
    }
};

// Runs the real search over the given contacts and keeps the order of the groups and of their
// members.
QList<Found> search(const QList<Contact>& contacts)
{
    auto store = std::make_shared<FakeContactStore>();
    store->contacts = contacts;
    QList<Found> found;
    for (const ContactDuplicateGroup& group : ContactCleanupService(store).findDuplicates()) {
        Found f{group.reason, {}};
        for (const Contact& contact : group.contacts)
            f.ids.append(contact.identifier);
        found.append(f);
    }
    return found;
}

// The search written the plain way: sort by collator comparisons, a list per bucket key.
QList<Found> plainSearch(QList<Contact> contacts)
{
    // Uses the default locale. The service's sort has to follow the same one, or the two searches
    // would list members in different orders.
    const QCollator collator;
    // Given name, then family name, then identifier. A collator can call two different spellings
    // equal, so its result is tested against 0 before the next field decides. The identifier is
    // compared as text: "10" comes before "2".
    std::stable_sort(contacts.begin(), contacts.end(), [&](const Contact& a, const Contact& b) {
        if (const int c = collator.compare(a.givenName, b.givenName); c != 0)
            return c < 0;
        if (const int c = collator.compare(a.familyName, b.familyName); c != 0)
            return c < 0;
        return a.identifier < b.identifier;
    });
    // Collects identifiers under each key that keysOf gives. The keys are also kept in a list in
    // the order they first appear, because a QHash has no fixed order and the groups need one.
    auto bucketsOf = [&](auto keysOf) {
        QHash<QString, QStringList> members;
        QStringList order;
        for (const Contact& contact : contacts)
            for (const QString& key : keysOf(contact)) {
                // An empty key groups no one. An identifier already in the bucket is passed over,
                // so a contact with one number written in two ways does not make a pair with
                // itself.
                if (key.isEmpty() || members[key].contains(contact.identifier))
                    continue;
                // The lookup above has already created the entry, so it is an empty list, not a
                // missing one, that marks the first contact of a key.
                if (members[key].isEmpty())
                    order.append(key);
                members[key].append(contact.identifier);
            }
        return std::pair(members, order);
    };
    QList<Found> byName, byPhone, bySimilar;
    QSet<QString> grouped;
    const auto [names, nameOrder] = bucketsOf(
        [](const Contact& c) { return QStringList{ContactCleanupService::normalizedName(c)}; });
    // Names go first because the phone rule leaves out whoever was grouped here.
    for (const QString& key : nameOrder)
        if (names[key].size() > 1) {
            byName.append({"Same name: " + key, names[key]});
            grouped.unite(QSet<QString>(names[key].begin(), names[key].end()));
        }
    const auto [phones, phoneOrder] = bucketsOf([](const Contact& c) {
        QStringList keys;
        for (const ContactLabeledValue& number : c.phoneNumbers)
            keys.append(ContactCleanupService::normalizedPhone(number.value));
        return keys;
    });
    // Two sets are needed. The phone rule filters by grouped alone, so a contact with two numbers
    // can be in two phone groups; collected grows with them and serves the similar names.
    QSet<QString> collected = grouped;
    for (const QString& key : phoneOrder) {
        QStringList left;
        for (const QString& id : phones[key])
            if (!grouped.contains(id))
                left.append(id);
        // The size is taken after the contacts grouped by name are removed: if a and b share a
        // name and c shares only their number, c is left alone and there is no phone group.
        if (phones[key].size() > 1 && left.size() > 1) {
            byPhone.append({"Same phone: " + key, left});
            collected.unite(QSet<QString>(left.begin(), left.end()));
        }
    }
    // Expects the contacts already sorted, as they are here. The candidates come from the
    // service's own function; what is written anew is the choice of which of them to keep.
    for (const QList<Contact>& candidate : ContactCleanupService::similarNameGroups(contacts, 2)) {
        Found f{"Similar names: " + contactFullName(candidate[0]).value_or(QString()) + " / " +
                    contactFullName(candidate[1]).value_or(QString()),
                {}};
        for (const Contact& contact : candidate)
            f.ids.append(contact.identifier);
        // A candidate is dropped only if all its members were grouped before. One new contact
        // keeps it whole, including members that are in other groups already.
        if (!std::all_of(f.ids.begin(), f.ids.end(),
                         [&](const QString& id) { return collected.contains(id); }))
            bySimilar.append(f);
    }
    QList<Found> all = byName + byPhone + bySimilar;
    // Larger groups come first. The sort is stable, so groups of equal size stay in the order
    // name, phone, similar.
    std::stable_sort(all.begin(), all.end(),
                     [](const Found& a, const Found& b) { return a.ids.size() > b.ids.size(); });
    return all;
}

} // namespace

TEST(ContactCleanupService, AGeneratedBookGivesTheGroupsOfThePlainSearch)
{
    const VCardDocument doc = VCardDocument::parse(generateContactBook(4200, 7).vcards, "book.vcf");
    QList<Contact> contacts;
    for (const VCardCard& card : doc.cards)
        contacts.append(contactFromCard(card, QString::number(card.ordinal)));
    // Names shared by people met only by their phone, nameless ones, and one number written
    // twice in a card.
    for (int i = 0; i < 40; ++i) {
        // The largest index is 39 × 37 = 1443, well inside the book. The reference may dangle once
        // append() makes the list grow, so it is used only to build what is appended.
        const Contact& other = contacts[i * 37];
        const QString number = other.phoneNumbers.value(0).value;
        // Every fourth contact has no name and can be met by its number alone. Every third carries
        // the number twice, the second time with a space after it: a different text with the same
        // key.
        contacts.append(makeContact(QStringLiteral("x%1").arg(i), i % 4 ? other.givenName : "",
                                    i % 4 ? other.familyName : "",
                                    {number, i % 3 ? QString() : number + " "}));
    }
    const QList<Found> expected = plainSearch(contacts);
    // If the book had no group of one of the rules, the comparison below could pass without
    // testing that rule, so each must turn up at least once.
    for (const char* rule : {"Same name: ", "Same phone: ", "Similar names: "})
        ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [&](const Found& f) {
            return f.reason.startsWith(rule);
        })) << rule;
    EXPECT_EQ(search(contacts), expected);
}

TEST(ContactCleanupService, FindsSameNamesSamePhonesAndSimilarNamesInTheirOrder)
{
    using C = QList<Contact>;
    const struct {
        const char* what;
        C contacts;
        // Members are listed in sorted order, not in the order given: John comes before Jon, so
        // that case expects b before a. In the Bob Stone case the candidate has three members and
        // precedes the pairs; c is the new contact that keeps it, since a and b already share a
        // phone group.
        QList<Found> groups;
    } cases[] = {
        {"empty", C{}, {}},
        {"one", C{makeContact("a", "John", "Smith", {"555-0100"})}, {}},
        {"name key trimmed, its similar candidate dropped",
         C{makeContact("a", "John", "Smith"), makeContact("b", "john", "smith  ")},
         {{"Same name: john smith", {"a", "b"}}}},
        {"country code and dots",
         C{makeContact("a", "Ann", "One", {"+1 (555) 123-4567"}),
           makeContact("b", "Bea", "Two", {"555.123.4567"})},
         {{"Same phone: 5551234567", {"a", "b"}}}},
        {"two numbers of one contact, one key",
         C{makeContact("a", "Ann", "One", {"555 123 4567", "(555) 1234567"}),
           makeContact("b", "Bea", "Two", {"555 999 0000"})},
         {}},
        {"same name and number: only the name",
         C{makeContact("a", "Ann", "One", {"5551234567"}),
           makeContact("b", "Ann", "One", {"5551234567"})},
         {{"Same name: ann one", {"a", "b"}}}},
        {"a phone bucket left with one contact",
         C{makeContact("a", "Ann", "One", {"5551234567"}),
           makeContact("b", "Ann", "One", {"5551234567"}),
           makeContact("c", "Cid", "Three", {"5551234567"})},
         {{"Same name: ann one", {"a", "b"}}}},
        {"similar names; short names never compared",
         C{makeContact("a", "Jon", "Smith"), makeContact("b", "John", "Smith"),
           makeContact("c", "Al", ""), makeContact("d", "Ali", "")},
         {{"Similar names: John Smith / Jon Smith", {"b", "a"}}}},
        {"compared with the first member only",
         C{makeContact("a", "Ann", "Lee"), makeContact("b", "Anne", "Lee"),
           makeContact("c", "Annie", "Lee")},
         {{"Similar names: Ann Lee / Anne Lee", {"a", "b", "c"}}}},
        {"a candidate with one new contact stands whole; larger groups first",
         C{makeContact("a", "Bob", "Stone", {"555 0001"}),
           makeContact("b", "Bob", "Stones", {"555 0001"}), makeContact("c", "Bob", "Stoner"),
           makeContact("d", "Zed", "Q", {"1"}), makeContact("e", "Zed", "Q", {"1"})},
         {{"Similar names: Bob Stone / Bob Stoner", {"a", "c", "b"}},
          {"Same name: zed q", {"d", "e"}},
          {"Same phone: 5550001", {"a", "b"}}}},
        {"copies of a card share an identifier: one grouped copy takes the other out",
         C{makeContact("u1", "Ann", "Lee", {"555 0100"}), makeContact("c", "Ann", "Lee"),
           makeContact("u1", "Bob", "Stone", {"555 0199"}),
           makeContact("d", "Carl", "Marx", {"555 0199"})},
         {{"Same name: ann lee", {"c", "u1"}}}},
        {"names in capitals: Unicode's full lower case, final sigmas included",
         C{makeContact("a", "ΝΊΚΟΣ ΓΕΏΡΓΙΟΣ", "ΠΑΠΑΔΌΠΟΥΛΟΣ"),
           makeContact("b", "Νίκος Γεώργιος", "Παπαδόπουλος"), makeContact("c", "GROẞ", "Eva"),
           makeContact("d", "Groß", "Eva"), makeContact("e", "Jose\u0301", "Garci\u0301a"),
           makeContact("f", "José", "García")},
         {{"Same name: groß eva", {"c", "d"}},
          {"Same name: josé garcía", {"e", "f"}},
          {"Same name: νίκος γεώργιος παπαδόπουλος", {"a", "b"}}}},
        {"a shared vanity or short number names no one line: no group",
         C{makeContact("a", "Ann", "One", {"1 800 ELEPHANT"}),
           makeContact("b", "Bea", "Two", {"1-800-ELEPHANT"}),
           makeContact("c", "Cid", "Three", {"ext. 1234"}),
           makeContact("d", "Dot", "Four", {"1234"})},
         {}},
        {"a candidate already grouped is dropped",
         C{makeContact("a", "Eve", "Adams", {"555 0002"}),
           makeContact("b", "Eva", "Adams", {"555 0002"})},
         {{"Same phone: 5550002", {"b", "a"}}}},
    };
    // Each case gets a store of its own through search(), and its text names it in a failure
    // without ending the loop.
    for (const auto& c : cases)
        EXPECT_EQ(search(c.contacts), c.groups) << c.what;
}

TEST(ContactCleanupService, SortsByGivenThenFamilyNameThenIdentifierAndKeepsTheFormattersCase)
{
    Contact nameless = makeContact("z", "", "", {"555 1000"});
    Contact company = makeContact("c", "", "");
    // With no given or family name the key is made from the formatted name. The capitals and the
    // space at the end vanish in the key, so this contact meets the "acme corp" one below.
    company.formattedName = QStringLiteral("ACME Corp ");
    auto store = std::make_shared<FakeContactStore>();
    store->contacts = {makeContact("3", "Bob", "b"),
                       makeContact("2", "Bob", "A"),
                       makeContact("1", "Bob", "A"),
                       makeContact("4", "alice", "Z"),
                       company,
                       makeContact("k", "", "", {"555 1000"}),
                       nameless,
                       makeContact("d", "", "", {}, {}),
                       [] {
                           Contact c = makeContact("e", "", "");
                           c.formattedName = QStringLiteral("acme corp");
                           return c;
                       }()};
    const ContactCleanupService service(store);
    // The collation is the locale's: in English "alice" comes before "Bob".
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList order;
    for (const Contact& contact : service.fetchAllContacts())
        order.append(contact.identifier);
    QLocale::setDefault(saved);
    // The five without given and family names come first, by identifier, because the formatted
    // name plays no part in the sort. Then alice, the two named Bob A by identifier, and Bob b.
    EXPECT_EQ(order, QStringList({"c", "d", "e", "k", "z", "4", "1", "2", "3"}));

    QList<Found> found;
    // Runs after the locale is restored. No expected group depends on whether alice sorts before
    // Bob, so the result holds in either collation.
    for (const ContactDuplicateGroup& group : service.findDuplicates()) {
        // The length of a UUID written without braces.
        EXPECT_EQ(group.id.size(), 36);
        Found f{group.reason, {}};
        for (const Contact& contact : group.contacts)
            f.ids.append(contact.identifier);
        found.append(f);
    }
    // Nameless contacts meet only by phone; "Bob b" is new to the similar-names candidate.
    EXPECT_EQ(found, QList<Found>({{"Similar names: Bob A / Bob A", {"1", "2", "3"}},
                                   {"Same name: acme corp", {"c", "e"}},
                                   {"Same name: bob a", {"1", "2"}},
                                   {"Same phone: 5551000", {"k", "z"}}}));
}

// A number or an address that is the same by its key (the digits; the address in any letter
// case) is written once; a number too short for a key is compared as written.
TEST(ContactCleanupService, MergeKeepsTheFirstFillsItsEmptyNamesAndAddsValuesItLacksByKey)
{
    auto store = std::make_shared<FakeContactStore>();
    const ContactCleanupService service(store);
    Contact kept = makeContact("a", "Ann", "", {"555-0100"}, {"ann@example.com"});
    // The first number has the key 5550100 of the kept contact's number and is dropped. The second
    // has the key 5550100199 and is new, which in turn makes the third contact's (555) 010-0199 a
    // repeat. The address with a space in front also counts as the one already there.
    Contact second = makeContact("b", "Annie", "Lee", {"5550100", "+1 555 010 0199"},
                                 {"ANN@example.com", " ann@example.com"});
    second.organizationName = QStringLiteral("Acme");
    // Leigh comes too late: the empty family name is filled by the first contact in the list that
    // has one, which is Lee.
    const Contact third =
        makeContact("c", "", "Leigh", {"(555) 010-0199", "12 34", "12 34"}, {"lee@example.org"});
    store->contacts = {kept, second, third};

    ASSERT_TRUE(service.merge({kept, second, third}));
    // Update and deletions travel in one request, so the store never sees the others deleted
    // without the merged contact being saved.
    ASSERT_EQ(store->requests().size(), 1);
    // A copy, because later calls add to the store's list and merged below refers into this
    // object.
    const ContactSaveRequest request = store->requests().front();
    ASSERT_TRUE(request.update);
    const Contact& merged = request.update->contact;
    EXPECT_EQ(merged.identifier, "a");
    EXPECT_EQ(merged.givenName, "Ann");
    EXPECT_EQ(merged.familyName, "Lee");
    EXPECT_EQ(merged.organizationName, "Acme");
    QStringList phones, emails;
    // Shows the value together with the contact it was taken from: an added number keeps its
    // origin and is not passed off as the kept contact's own.
    for (const auto& v : merged.phoneNumbers)
        phones.append(v.value + "@" + v.origin.contactIdentifier);
    for (const auto& v : merged.emailAddresses)
        emails.append(v.value);
    EXPECT_EQ(phones, QStringList({"555-0100@a", "+1 555 010 0199@b", "12 34@c"}));
    EXPECT_EQ(emails, QStringList({"ann@example.com", "lee@example.org"}));
    EXPECT_EQ(request.update->mergedFrom.size(), 2);
    // The kept contact must not be among the deletions; the others follow in the order they were
    // passed.
    ASSERT_EQ(request.deletions.size(), 2);
    EXPECT_EQ(request.deletions[0].identifier, "b");
    EXPECT_EQ(request.deletions[1].identifier, "c");

    // One contact: no save at all. A failing store's error reaches the caller.
    EXPECT_TRUE(service.merge({kept}));
    EXPECT_EQ(store->requests().size(), 1);
    store->saveError = QStringLiteral("read-only");
    // The fake records this request although it answers with an error, which matters for the count
    // at the end.
    const auto failed = service.deleteContacts({third});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().userMessage(), "read-only");
    store->saveError.reset();
    EXPECT_TRUE(service.deleteContacts({}));
    // The merge, the refused delete and the empty one make three; the merge of a single contact
    // added none.
    EXPECT_EQ(store->requests().size(), 3); // an empty delete is still a save
}
