/*
 * Finds contacts that may be duplicates and prepares their merging or deletion. A search fetches
 * the book in a fixed order, then groups by name key, by phone key and by similar name, each later
 * rule taking account of what the earlier ones found. Within a search contacts are handled by
 * their position in the sorted list, so that list must not change while the buckets are in use.
 * Changes reach the store as one request, either a merge with its deletions or deletions alone.
 */
#include "places/contact_cleanup_service.h"

#include "common/uuid_text.h"
#include "places/contact_keys.h"
#include "places/similar_names.h"
#include "platform/contacts/vcard_folder_store.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace orvanta {

namespace {

constexpr int kSimilarNameDistance = 2;

// Buckets that remember the order their keys first came in, so that equal searches give equal
// results. Members are chained through flat arrays rather than a list per key: a large book has
// tens of thousands of keys, nearly all with one member.
class Buckets {
public:
    // The expected count only reserves room; more keys than that may still be added.
    explicit Buckets(qsizetype expected)
    {
        m_index.reserve(expected);
        m_keys.reserve(expected);
    }

    void add(const QString& key, int member)
    {
        auto found = m_index.find(key);
        if (found == m_index.end()) {
            m_index.insert(key, static_cast<int>(m_keys.size()));
            m_keys.append(key);
            m_first.push_back(static_cast<int>(m_links.size()));
            m_last.push_back(static_cast<int>(m_links.size()));
            m_size.push_back(1);
            m_links.push_back({member, -1});
            return;
        }
        const int bucket = *found;
        // Only the newest member is compared, so a repeat is caught only if it comes directly
        // after. Callers add members in rising order, which ensures that: adding 4, 4, 7 under one
        // key gives a size of 2.
        if (m_links[m_last[bucket]].member == member)
            return;
        // The old tail must be pointed at the new link before m_last moves on. Both use the
        // current length of m_links, which is the index the push below will fill.
        m_links[m_last[bucket]].next = static_cast<int>(m_links.size());
        m_last[bucket] = static_cast<int>(m_links.size());
        ++m_size[bucket];
        m_links.push_back({member, -1});
    }

    qsizetype count() const { return m_keys.size(); }
    const QString& key(qsizetype bucket) const { return m_keys[bucket]; }
    int size(qsizetype bucket) const { return m_size[bucket]; }

    // Calls `visit` with each member of the bucket, in the order they were added.
    template <typename Visit>
    void forEach(qsizetype bucket, Visit visit) const
    {
        for (int link = m_first[bucket]; link >= 0; link = m_links[link].next)
            visit(m_links[link].member);
    }

private:
    // `next` is an index into m_links, or -1 at the end of a bucket's chain.
    struct Link {
        int member;
        int next;
    };
    // Gives the bucket number of a key. That number indexes m_keys, m_first, m_last and m_size
    // alike, so the four must grow together.
    QHash<QString, int> m_index;
    QStringList m_keys;
    std::vector<int> m_first;
    std::vector<int> m_last;
    std::vector<int> m_size;
    std::vector<Link> m_links;
};

// The rank of each text in collation order; texts that collate equal share a rank. Each
// distinct text is keyed once: names repeat a lot in an address book.
std::vector<int> collationRanks(const QCollator& collator, const QList<const QString*>& texts)
{
    // Maps each text to the index of its sort key in `keys`, so repeats find the key already made.
    QHash<QString, int> distinctOf;
    distinctOf.reserve(texts.size());
    std::vector<int> distinct;
    distinct.reserve(static_cast<std::size_t>(texts.size()));
    std::vector<QCollatorSortKey> keys;
    for (const QString* text : texts) {
        auto found = distinctOf.constFind(*text);
        if (found == distinctOf.cend()) {
            found = distinctOf.insert(*text, static_cast<int>(keys.size()));
            keys.push_back(collator.sortKey(*text));
        }
        distinct.push_back(*found);
    }
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    // For "Bob", "Ann", "Bob" the list `distinct` holds 0, 1, 0 and `order` is 1, 0. Ann gets rank
    // 0 and Bob rank 1, so the result is 1, 0, 1.
    std::vector<int> rankOf(keys.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The rank rises only where neighbours really differ, so differently written texts that
        // collate equal are not separated.
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++rank;
        rankOf[order[i]] = rank;
    }
    for (int& d : distinct)
        d = rankOf[d];
    return distinct;
}

ContactDuplicateGroup makeGroup(QList<Contact> contacts, QString reason)
{
    return {newUuidText(), std::move(contacts), std::move(reason)};
}

} // namespace

ContactCleanupService::ContactCleanupService()
    : m_store(std::make_shared<VCardFolderStore>())
{
}

// A null store is accepted; the methods that need it check for it and give an empty result or an
// error.
ContactCleanupService::ContactCleanupService(std::shared_ptr<ContactStore> store)
    : m_store(std::move(store))
{
}

bool ContactCleanupService::requestAccess() const
{
    return m_store && m_store->requestAccess();
}

// Orders the contacts by given name, then family name, then identifier. It sorts a list of indexes
// and moves the contacts themselves only once at the end. The store's problems are passed on
// untouched.
ContactFetchResult ContactCleanupService::fetchSorted() const
{
    if (!m_store)
        return {};
    ContactFetchResult fetched = m_store->fetchAll();
    QList<Contact>& contacts = fetched.contacts;
    const QCollator collator;
    // These point into `contacts`, so the list must stay unchanged until the ranks are made.
    QList<const QString*> givenNames;
    givenNames.reserve(contacts.size());
    for (const Contact& contact : std::as_const(contacts))
        givenNames.append(&contact.givenName);
    const std::vector<int> given = collationRanks(collator, givenNames);
    std::vector<int> order(static_cast<std::size_t>(contacts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return given[a] < given[b]; });
    // Family names are compared only among the contacts of one given name, a run at a time: its
    // keys stay in the cache however large the book.
    std::vector<QCollatorSortKey> family;
    for (auto run = order.begin(); run != order.end();) {
        // Equal ranks now stand side by side, so a run ends at the first contact whose rank
        // differs from that of its first.
        const auto end =
            std::find_if(run, order.end(), [&](int i) { return given[i] != given[*run]; });
        if (end - run > 1) {
            family.clear();
            for (auto i = run; i != end; ++i)
                family.push_back(collator.sortKey(std::as_const(contacts)[*i].familyName));
            const int first = static_cast<int>(run - order.begin());
            // Offsets within the run, because `family` holds keys for this run only. Adding
            // `first` turns an offset into a place in `order`.
            std::vector<int> positions(static_cast<std::size_t>(end - run));
            std::iota(positions.begin(), positions.end(), 0);
            std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
                if (const int c = family[a].compare(family[b]); c != 0)
                    return c < 0;
                // The identifier settles equal names, so the result does not hang on the order in
                // which the store delivered them.
                return std::as_const(contacts)[order[first + a]].identifier <
                       std::as_const(contacts)[order[first + b]].identifier;
            });
            // The run is overwritten in place, so its old indexes have to be copied before they
            // are rearranged.
            std::vector<int> members(run, end);
            for (std::size_t k = 0; k < positions.size(); ++k)
                run[static_cast<std::ptrdiff_t>(k)] = members[positions[k]];
        }
        run = end;
    }
    QList<Contact> sorted;
    sorted.reserve(contacts.size());
    // Moving is possible only when this list is the sole owner of its data. Each index occurs once
    // in `order`, so no contact is moved from twice.
    if (contacts.isDetached()) {
        for (const int i : order)
            sorted.append(std::move(contacts[i]));
    } else {
        // The store kept the list: copy from it rather than detach it whole first.
        for (const int i : order)
            sorted.append(std::as_const(contacts)[i]);
    }
    contacts = std::move(sorted);
    return fetched;
}

QList<Contact> ContactCleanupService::fetchAllContacts() const
{
    return fetchSorted().contacts;
}

QList<ContactDuplicateGroup> ContactCleanupService::findDuplicates() const
{
    return searchDuplicates().groups;
}

// Runs the three rules in turn. A contact in a same-name group is left out of the phone groups,
// while a similar-name group is dropped only if it brings nobody new.
ContactDuplicateSearch ContactCleanupService::searchDuplicates() const
{
    ContactFetchResult fetched = fetchSorted();
    ContactDuplicateSearch search{{}, std::move(fetched.problems)};
    const QList<Contact>& contacts = fetched.contacts;
    if (contacts.size() < 2)
        return search;

    QList<ContactDuplicateGroup> byName;
    // Each full name is formatted and lowered once; both name rules work from it.
    QList<QString> lowerNames;
    lowerNames.reserve(contacts.size());
    for (const Contact& contact : contacts)
        lowerNames.append(contactFullName(contact).value_or(QString()).toLower());
    Buckets names(contacts.size());
    // An empty key must not open a bucket, or contacts without a usable name would all be reported
    // as one another's duplicates.
    for (int i = 0; i < contacts.size(); ++i)
        if (const QString key = contactNameKeyOfLowerName(lowerNames[i]); !key.isEmpty())
            names.add(key, i);
    // Identifiers of the contacts placed by the name rule. The phone rule reads this set but does
    // not add to it, so a contact with two shared numbers can stand in two phone groups.
    QSet<QString> grouped;
    for (qsizetype bucket = 0; bucket < names.count(); ++bucket) {
        if (names.size(bucket) < 2)
            continue;
        QList<Contact> group;
        names.forEach(bucket, [&](int i) {
            group.append(contacts[i]);
            grouped.insert(contacts[i].identifier);
        });
        byName.append(
            makeGroup(std::move(group), QStringLiteral("Same name: ") + names.key(bucket)));
    }

    // A contact stands once in a number's bucket, however many of its numbers give the key.
    QList<ContactDuplicateGroup> byPhone;
    Buckets phones(contacts.size());
    for (int i = 0; i < contacts.size(); ++i)
        for (const ContactLabeledValue& number : contacts[i].phoneNumbers)
            if (const QString key = normalizedPhone(number.value); !key.isEmpty())
                phones.add(key, i);
    for (qsizetype bucket = 0; bucket < phones.count(); ++bucket) {
        if (phones.size(bucket) < 2)
            continue;
        QList<Contact> group;
        phones.forEach(bucket, [&](int i) {
            // The bucket's size is checked before this filter and the group's size after it. If A,
            // B and C share a number and A already has a name group, B and C remain; if B has one
            // too, C alone makes no group.
            if (!grouped.contains(contacts[i].identifier))
                group.append(contacts[i]);
        });
        if (group.size() > 1)
            byPhone.append(
                makeGroup(std::move(group), QStringLiteral("Same phone: ") + phones.key(bucket)));
    }

    // Extends the name rule's identifiers with those of the phone groups, in a separate set.
    QSet<QString> collected = grouped;
    for (const ContactDuplicateGroup& group : byPhone)
        for (const Contact& contact : group.contacts)
            collected.insert(contact.identifier);
    QList<ContactDuplicateGroup> bySimilarName;
    for (QList<Contact>& candidate :
         findSimilarNameGroups(contacts, lowerNames, kSimilarNameDistance)) {
        // One member not seen before keeps the whole group, known members included. The same
        // contact can therefore appear under a similar name as well as under its name or number.
        const bool allKnown =
            std::all_of(candidate.begin(), candidate.end(),
                        [&](const Contact& c) { return collected.contains(c.identifier); });
        if (allKnown)
            continue;
        // The text is built before the group is moved away in the next step. It reads the first
        // two members, so a group must have at least two.
        const QString reason =
            QStringLiteral("Similar names: ") + contactFullName(candidate[0]).value_or(QString()) +
            QStringLiteral(" / ") + contactFullName(candidate[1]).value_or(QString());
        bySimilarName.append(makeGroup(std::move(candidate), reason));
    }

    QList<ContactDuplicateGroup>& groups = search.groups;
    groups = byName + byPhone + bySimilarName;
    // Larger groups come first. Stability keeps groups of equal size in rule order: name, then
    // phone, then similar name.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ContactDuplicateGroup& a, const ContactDuplicateGroup& b) {
                         return a.contacts.size() > b.contacts.size();
                     });
    return search;
}

// The first contact survives and the rest are folded into it, so the caller's order decides which
// one is kept. Fewer than two contacts give an empty request. Nothing is written here.
ContactSaveRequest ContactCleanupService::mergeRequest(const QList<Contact>& contacts)
{
    if (contacts.size() < 2)
        return {};
    Contact kept = contacts.front();
    const QList<Contact> others = contacts.sliced(1);
    // Values are compared exactly as written, not by phone key, so "555 1234" and "5551234" both
    // end up on the kept contact.
    QSet<QString> phones;
    QSet<QString> emails;
    for (const ContactLabeledValue& value : kept.phoneNumbers)
        phones.insert(value.value);
    for (const ContactLabeledValue& value : kept.emailAddresses)
        emails.insert(value.value);
    for (const Contact& other : others) {
        for (const ContactLabeledValue& value : other.phoneNumbers)
            if (!phones.contains(value.value)) {
                kept.phoneNumbers.append(value);
                // Recording the value at once also stops a repeat from a later contact, or from
                // the same one.
                phones.insert(value.value);
            }
        for (const ContactLabeledValue& value : other.emailAddresses)
            if (!emails.contains(value.value)) {
                kept.emailAddresses.append(value);
                emails.insert(value.value);
            }
    }
    // Only gaps are filled, and the earliest contact with a value wins. Each field is filled on
    // its own, so the given name may come from the second contact and the family name from the
    // third.
    for (const Contact& other : others) {
        if (kept.givenName.isEmpty() && !other.givenName.isEmpty())
            kept.givenName = other.givenName;
        if (kept.familyName.isEmpty() && !other.familyName.isEmpty())
            kept.familyName = other.familyName;
        if (kept.organizationName.isEmpty() && !other.organizationName.isEmpty())
            kept.organizationName = other.organizationName;
    }
    // The other contacts go in twice: beside the kept one in the update, and as the contacts to
    // delete.
    return {ContactUpdate{std::move(kept), others}, others};
}

std::expected<void, ContactStoreError>
ContactCleanupService::merge(const QList<Contact>& contacts) const
{
    // Having nothing to merge counts as success. This is tested before the store, so it holds even
    // without one.
    if (contacts.size() < 2)
        return {};
    if (!m_store)
        return std::unexpected(ContactStoreError{QStringLiteral("No address book.")});
    return m_store->execute(mergeRequest(contacts));
}

std::expected<void, ContactStoreError>
ContactCleanupService::deleteContacts(const QList<Contact>& contacts) const
{
    if (!m_store)
        return std::unexpected(ContactStoreError{QStringLiteral("No address book.")});
    // The empty first part means that no contact is updated. An empty list is still handed to the
    // store.
    return m_store->execute({std::nullopt, contacts});
}

QString ContactCleanupService::normalizedName(const Contact& contact)
{
    return contactNameKey(contact);
}

// The phone rule of the search takes its bucket keys from here, so a change alters which numbers
// count as the same.
QString ContactCleanupService::normalizedPhone(QStringView phone)
{
    return contactPhoneKey(phone);
}

int ContactCleanupService::levenshteinDistance(const QString& a, const QString& b)
{
    return contactNameDistance(a, b);
}

QList<QList<Contact>> ContactCleanupService::similarNameGroups(const QList<Contact>& contacts,
                                                               int maxDistance)
{
    return findSimilarNameGroups(contacts, maxDistance);
}

} // namespace orvanta
