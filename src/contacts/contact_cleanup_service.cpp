/*
 * Reads contacts from a store, sorts them by name, finds groups that may be duplicates, and merges
 * or deletes contacts. A search takes hashes and names from the contacts in one pass, works out
 * the sorted order, moves the keys to sorted positions and then applies three rules: same name,
 * same phone, similar names. The later rules leave out what earlier ones have covered, so their
 * order matters. Merging and deleting each hand the store a single request, and undo is left to
 * the store too.
 */
#include "contacts/contact_cleanup_service.h"

#include "common/parallel_chunks.h"
#include "common/uuid_text.h"
#include "contacts/contact_keys.h"
#include "contacts/equal_keys.h"
#include "contacts/similar_names.h"
#include "platform/contacts/vcard_folder_store.h"

#include <QCollator>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace orvanta {

namespace {

constexpr int kSimilarNameDistance = 2;

// The rank of each contact's given name in collation order, from the hashes of the given names
// in the contacts' order. Each distinct name is keyed once (names repeat a lot in an address
// book); names that collate equal share a rank.
std::vector<int> givenNameRanks(const QCollator& collator, const QList<Contact>& contacts,
                                std::vector<HashedKey> given)
{
    // Each class is a range from begin up to end in given, holding the contacts of one name. The
    // comparison reads the names themselves, so two names that share a hash stay apart.
    const std::vector<KeyClass> classes =
        classesOfEqualKeys(given, [&](const HashedKey& a, const HashedKey& b) {
            return contacts[a.position].givenName == contacts[b.position].givenName;
        });
    std::vector<QCollatorSortKey> keys;
    keys.reserve(classes.size());
    for (const KeyClass& c : classes)
        keys.push_back(collator.sortKey(contacts[given[c.begin].position].givenName));
    // Indices of the classes are sorted and the keys stay put, so that a rank can be written back
    // to its class.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<int> rankOf(keys.size());
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The rank grows only where the key changes: sorted names A, B, B', C, where B and B'
        // collate equal, get 0, 1, 1, 2. The family name then decides between B and B'.
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) != 0)
            ++rank;
        rankOf[order[i]] = rank;
    }
    std::vector<int> ranks(static_cast<std::size_t>(contacts.size()));
    // Hands the rank of each class to its contacts, back in the order of the contacts list.
    for (std::size_t c = 0; c < classes.size(); ++c)
        for (std::uint32_t k = classes[c].begin; k < classes[c].end; ++k)
            ranks[given[k].position] = rankOf[c];
    return ranks;
}

// The seed is fixed at 0 so that equal names hash alike. The third field tells a contact's phone
// numbers apart and has no use for names.
HashedKey givenNameKey(const Contact& contact, std::size_t index)
{
    return {qHash(contact.givenName, 0), static_cast<std::uint32_t>(index), 0};
}

// The family names of the contacts copied into one flat array, so that sorting the contacts of
// a given name, which lie anywhere in memory, reads their family names from one small place.
class FamilyNames {
public:
    explicit FamilyNames(std::size_t count)
    {
        m_start.reserve(count);
        m_length.reserve(count);
    }
    // Names are known by the order of these calls, so there must be one call for each contact, in
    // index order, even when the name is empty.
    void append(const QString& name)
    {
        m_start.push_back(static_cast<std::uint32_t>(m_text.size()));
        m_length.push_back(static_cast<std::uint32_t>(name.size()));
        const auto* text = reinterpret_cast<const char16_t*>(name.constData());
        m_text.insert(m_text.end(), text, text + name.size());
    }
    // Valid while this lives.
    QString at(std::size_t contact) const
    {
        // The string points into m_text without copying it. A later append() may move that memory,
        // so all names have to be in before the first read.
        return QString::fromRawData(
            reinterpret_cast<const QChar*>(m_text.data()) + m_start[contact], m_length[contact]);
    }

private:
    std::vector<char16_t> m_text;
    std::vector<std::uint32_t> m_start;
    std::vector<std::uint32_t> m_length;
};

// The order of the contacts by given name (its rank), then family name, then identifier.
std::vector<int> sortedOrder(const QCollator& collator, const QList<Contact>& contacts,
                             const std::vector<int>& givenRank, const FamilyNames& familyNames)
{
    // A stable counting sort by rank.
    const int ranks =
        givenRank.empty() ? 0 : *std::max_element(givenRank.begin(), givenRank.end()) + 1;
    // Counts are stored one slot up, so that after the running sum next[r] is the first place of
    // rank r. Ranks 1, 0, 1 give next = 0, 1, 3 and the order 1, 0, 2, with contacts 0 and 2 still
    // in their former sequence.
    std::vector<int> next(static_cast<std::size_t>(ranks) + 1, 0);
    for (const int rank : givenRank)
        ++next[rank + 1];
    for (std::size_t r = 1; r < next.size(); ++r)
        next[r] += next[r - 1];
    std::vector<int> order(givenRank.size());
    for (std::size_t i = 0; i < givenRank.size(); ++i)
        order[next[givenRank[i]]++] = static_cast<int>(i);
    // Family names are compared only among the contacts of one given name, a run at a time: its
    // keys stay in the cache however large the book. Runs are independent, so a large book
    // spreads them over a few threads, each with a collator of its own.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t run = 0; run < order.size();) {
        std::size_t end = run + 1;
        while (end < order.size() && givenRank[order[end]] == givenRank[order[run]])
            ++end;
        // A contact alone with its given name is already in place.
        if (end - run > 1)
            runs.emplace_back(run, end);
        run = end;
    }
    // Sorts the runs from “from” up to “to”. A call writes only to the slots of its own runs in
    // order, which is what lets several calls work on it at once. The scratch lists are reused
    // from run to run.
    auto sortRuns = [&](std::size_t from, std::size_t to) {
        const QCollator local(collator.locale());
        std::vector<QCollatorSortKey> family;
        std::vector<int> positions;
        std::vector<int> members;
        for (std::size_t r = from; r < to; ++r) {
            const auto [first, end] = runs[r];
            family.clear();
            for (std::size_t i = first; i < end; ++i)
                family.push_back(local.sortKey(familyNames.at(static_cast<std::size_t>(order[i]))));
            positions.resize(end - first);
            std::iota(positions.begin(), positions.end(), 0);
            // positions count from the start of the run, as family does. Contacts equal in family
            // name and identifier keep the order the counting sort gave them.
            std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
                if (const int c = family[a].compare(family[b]); c != 0)
                    return c < 0;
                return contacts[order[first + a]].identifier <
                       contacts[order[first + b]].identifier;
            });
            // The run is copied first, since writing straight into order would overwrite entries
            // that are still to be read.
            members.assign(order.begin() + std::ptrdiff_t(first),
                           order.begin() + std::ptrdiff_t(end));
            for (std::size_t k = 0; k < positions.size(); ++k)
                order[first + k] = members[positions[k]];
        }
    };
    constexpr std::size_t kContactsForThreads = 4096;
    // Below this size all runs are sorted on the calling thread.
    if (order.size() < kContactsForThreads)
        sortRuns(0, runs.size());
    else
        inParallelChunks(runs.size(), 1, sortRuns);
    return order;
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

// The store may be null: the other methods then answer with false, an empty value or an error.
ContactCleanupService::ContactCleanupService(std::shared_ptr<ContactStore> store)
    : m_store(std::move(store))
{
}

bool ContactCleanupService::requestAccess() const
{
    return m_store && m_store->requestAccess();
}

bool ContactCleanupService::grantsAccessByFolder() const
{
    return m_store && m_store->grantsAccessByFolder();
}

bool ContactCleanupService::chooseFolder(const QString& folder) const
{
    return m_store && m_store->chooseFolder(folder);
}

QString ContactCleanupService::folder() const
{
    return m_store ? m_store->folder() : QString();
}

// Returns the contacts by given name, family name and identifier. Problems met while reading are
// not passed on here; searchDuplicates() returns them.
QList<Contact> ContactCleanupService::fetchAllContacts() const
{
    if (!m_store)
        return {};
    ContactFetchResult fetched = m_store->fetchAll();
    QList<Contact>& contacts = fetched.contacts;
    std::vector<HashedKey> given;
    given.reserve(static_cast<std::size_t>(contacts.size()));
    FamilyNames familyNames(static_cast<std::size_t>(contacts.size()));
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const Contact& contact = std::as_const(contacts)[i];
        given.push_back(givenNameKey(contact, static_cast<std::size_t>(i)));
        familyNames.append(contact.familyName);
    }
    const QCollator collator;
    const std::vector<int> order = sortedOrder(
        collator, contacts, givenNameRanks(collator, std::as_const(contacts), std::move(given)),
        familyNames);
    QList<Contact> sorted;
    sorted.reserve(contacts.size());
    // Nothing else shares the list's data, so the contacts can be moved out of it. Each index
    // stands once in order, so none is moved twice.
    if (contacts.isDetached()) {
        for (const int i : order)
            sorted.append(std::move(contacts[i]));
    } else {
        // The store kept the list: copy from it rather than detach it whole first.
        for (const int i : order)
            sorted.append(std::as_const(contacts)[i]);
    }
    return sorted;
}

QList<ContactDuplicateGroup> ContactCleanupService::findDuplicates() const
{
    return searchDuplicates().groups;
}

// Two numberings run through this method: i is a contact's place in the store's list, p its place
// in sorted order. order[p] gives i and positionOf[i] gives p. From the sorted keys on, the rules
// speak of positions only, and at() turns one back into its contact.
ContactDuplicateSearch ContactCleanupService::searchDuplicates() const
{
    if (!m_store)
        return {};
    ContactFetchResult fetched = m_store->fetchAll();
    ContactDuplicateSearch search{{}, std::move(fetched.problems)};
    // The contacts stay where the store put them; the rules work on their sorted positions.
    const QList<Contact>& all = std::as_const(fetched.contacts);
    const std::size_t count = static_cast<std::size_t>(all.size());
    // One contact cannot make a group, but the problems met while reading are still returned.
    if (count < 2)
        return search;
    // One pass over the contacts in the store's order (the order they were read, and mostly laid
    // out in memory in) takes what the rules need: hashes of the given names, identifiers, name
    // keys and phone keys, and the names as clusters. The key texts are read again only to
    // confirm equal hashes and to name a group.
    std::vector<HashedKey> given(count);
    FamilyNames familyNames(count);
    std::vector<std::uint64_t> identifierHashes(count);
    std::vector<std::uint64_t> nameHashes(count);
    std::vector<bool> named(count, false);
    std::vector<HashedKey> phonesRead;
    phonesRead.reserve(count);
    ClusteredNames clustered(count);
    QString name;
    QString phone;
    for (std::size_t i = 0; i < count; ++i) {
        const Contact& contact = all[static_cast<qsizetype>(i)];
        given[i] = givenNameKey(contact, i);
        familyNames.append(contact.familyName);
        identifierHashes[i] = qHash(contact.identifier, 0);
        writeContactFullName(contact, name);
        name = contactComparableName(std::move(name));
        // Contacts without a name key are left out, or they would all count as having the same
        // name. Their entry in nameHashes means nothing, which is why named is kept beside it.
        if (const QStringView key = contactNameKeyOfLowerName(name); !key.isEmpty()) {
            nameHashes[i] = qHash(key, 0);
            named[i] = true;
        }
        clustered.assign(i, name);
        for (qsizetype n = 0; n < contact.phoneNumbers.size(); ++n) {
            writeContactPhoneKey(contact.phoneNumbers[n].value, phone);
            // The tag n remembers which of the contact's numbers gave the key, so that its text
            // can be found again. Numbers with an empty key are dropped, as they would all match
            // each other.
            if (!phone.isEmpty())
                phonesRead.push_back({qHash(phone, 0), static_cast<std::uint32_t>(i),
                                      static_cast<std::uint32_t>(n)});
        }
    }

    const QCollator collator;
    const std::vector<int> order =
        sortedOrder(collator, all, givenNameRanks(collator, all, std::move(given)), familyNames);
    // The inverse of order: 2, 0, 1 turns into 1, 2, 0.
    std::vector<std::uint32_t> positionOf(count);
    for (std::size_t p = 0; p < count; ++p)
        positionOf[order[p]] = static_cast<std::uint32_t>(p);
    auto at = [&](std::uint32_t position) -> const Contact& { return all[order[position]]; };

    // The keys in sorted order, as the rules take them.
    clustered.reorder(order);
    std::vector<HashedKey> identifiers(count);
    std::vector<HashedKey> nameKeys;
    nameKeys.reserve(count);
    for (std::uint32_t p = 0; p < count; ++p) {
        const auto i = static_cast<std::size_t>(order[p]);
        identifiers[p] = {identifierHashes[i], p, 0};
        if (named[i])
            nameKeys.push_back({nameHashes[i], p, 0});
    }
    std::vector<HashedKey> phoneKeys(phonesRead.size());
    {
        // A stable counting sort that brings the phone keys into position order. If positions 0, 1
        // and 2 have one, no and two numbers, next becomes 0, 1, 1, 3, so the keys of position 2
        // start at slot 1. The keys of one contact lie side by side afterwards, in the order of
        // its numbers.
        std::vector<std::uint32_t> next(count + 1, 0);
        for (const HashedKey& key : phonesRead)
            ++next[positionOf[key.position] + 1];
        for (std::size_t p = 1; p <= count; ++p)
            next[p] += next[p - 1];
        for (const HashedKey& key : phonesRead) {
            const std::uint32_t p = positionOf[key.position];
            phoneKeys[next[p]++] = {key.hash, p, key.tag};
        }
    }

    // A contact is known by its identifier: the first position of each identifier stands for
    // every contact that bears it.
    std::vector<std::uint32_t> identity(count);
    // Each position stands for itself at first. If positions 2 and 5 bear the same identifier,
    // identity[5] becomes 2, and a mark set for one holds for the other.
    std::iota(identity.begin(), identity.end(), 0u);
    for (const KeyClass& same : classesOfEqualKeys(
             identifiers,
             [&](const HashedKey&a, const HashedKey&b) {
                 return at(a.position).identifier == at(b.position).identifier;
             },
             2))
        for (std::uint32_t k = same.begin; k < same.end; ++k)
            identity[identifiers[k].position] = identifiers[same.begin].position;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<HashedKey>().swap(identifiers);

    QList<ContactDuplicateGroup> byName;
    // Indexed by identity and not by position, so a contact listed twice under one identifier is
    // marked as a whole.
    std::vector<bool> grouped(count, false);
    const auto nameKeyAt = [&](std::uint32_t position) {
        return ContactCleanupService::normalizedName(at(position));
    };
    for (const KeyClass& bucket : classesOfEqualKeys(
             nameKeys,
             [&](const HashedKey&a, const HashedKey&b) {
                 return nameKeyAt(a.position) == nameKeyAt(b.position);
             },
             2)) {
        QList<Contact> group;
        for (std::uint32_t k = bucket.begin; k < bucket.end; ++k) {
            group.append(at(nameKeys[k].position));
            // Marked contacts are kept out of the phone groups below.
            grouped[identity[nameKeys[k].position]] = true;
        }
        byName.append(makeGroup(std::move(group), QStringLiteral("Same name: ") +
                                                      nameKeyAt(nameKeys[bucket.begin].position)));
    }

    // A contact stands once in a number's bucket, however many of its numbers give the key.
    QList<ContactDuplicateGroup> byPhone;
    const auto phoneKeyAt = [&](const HashedKey& k) {
        return normalizedPhone(at(k.position).phoneNumbers[k.tag].value);
    };
    // Starts with the contacts of the name groups and gains those of the phone groups. It is
    // separate from grouped because a contact with two shared numbers may stand in two phone
    // groups; marking it in grouped would drop it from the second.
    std::vector<bool> collected = grouped;
    for (const KeyClass& bucket : classesOfEqualKeys(
             phoneKeys,
             [&](const HashedKey&a, const HashedKey&b) { return phoneKeyAt(a) == phoneKeyAt(b); },
             2)) {
        std::size_t members = 0;
        QList<Contact> group;
        for (std::uint32_t k = bucket.begin; k < bucket.end; ++k) {
            const std::uint32_t position = phoneKeys[k].position;
            // Two numbers of one contact with the same key would otherwise list the contact twice.
            if (k > bucket.begin && phoneKeys[k - 1].position == position)
                continue;
            ++members;
            if (!grouped[identity[position]])
                group.append(at(position));
        }
        // members counts the contacts with this number, group only those not yet grouped by name.
        // If three share a number and two of them already have a name group, group holds one
        // contact and no phone group is made.
        if (members < 2 || group.size() < 2)
            continue;
        // Marked only once the group is certain, so that contacts of a skipped bucket remain new
        // to the similar-name rule.
        for (std::uint32_t k = bucket.begin; k < bucket.end; ++k)
            if (!grouped[identity[phoneKeys[k].position]])
                collected[identity[phoneKeys[k].position]] = true;
        byPhone.append(makeGroup(std::move(group), QStringLiteral("Same phone: ") +
                                                       phoneKeyAt(phoneKeys[bucket.begin])));
    }

    QList<ContactDuplicateGroup> bySimilarName;
    for (const std::vector<int>& candidate :
         similarNameCandidates(clustered, kSimilarNameDistance)) {
        // A candidate is dropped only when every member already stands in a name or phone group.
        // With one new member it is kept whole, and the known members appear again beside the new
        // one.
        const bool allKnown = std::all_of(candidate.begin(), candidate.end(),
                                          [&](int p) { return collected[identity[p]]; });
        if (allKnown)
            continue;
        QList<Contact> group;
        group.reserve(static_cast<qsizetype>(candidate.size()));
        for (const int p : candidate)
            group.append(at(static_cast<std::uint32_t>(p)));
        // Only the first two names are quoted, however many there are, so a candidate must have at
        // least two members.
        const QString reason =
            QStringLiteral("Similar names: ") + contactFullName(group[0]).value_or(QString()) +
            QStringLiteral(" / ") + contactFullName(group[1]).value_or(QString());
        bySimilarName.append(makeGroup(std::move(group), reason));
    }

    QList<ContactDuplicateGroup>& groups = search.groups;
    // The sort is stable, so among groups of equal size those by name come before those by phone,
    // and similar names come last.
    groups = byName + byPhone + bySimilarName;
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ContactDuplicateGroup& a, const ContactDuplicateGroup& b) {
                         return a.contacts.size() > b.contacts.size();
                     });
    return search;
}

// Builds the request that fills up the first contact from the others and deletes those. The choice
// of the kept card is thus the order of the list. Fewer than two contacts give an empty request.
ContactSaveRequest ContactCleanupService::mergeRequest(const QList<Contact>& contacts)
{
    if (contacts.size() < 2)
        return {};
    Contact kept = contacts.front();
    const QList<Contact> others = contacts.sliced(1);
    // One number written two ways ("+1 555 123 4567", "555.123.4567") is one line, and so is
    // one address in two letter cases: the merged card gets each once.
    const auto phoneKey = [](const QString& text) {
        // A number without a key is compared by its text. The prefix keeps such a text from being
        // taken for the key of another number.
        const QString key = contactPhoneKey(text);
        return key.isEmpty() ? QStringLiteral("text:") + text : key;
    };
    const auto emailKey = [](const QString& text) { return text.trimmed().toCaseFolded(); };
    QSet<QString> phones;
    QSet<QString> emails;
    // The sets start with what the kept card has. They only guard additions, so a number that card
    // already holds twice stays there twice.
    for (const ContactLabeledValue& value : kept.phoneNumbers)
        phones.insert(phoneKey(value.value));
    for (const ContactLabeledValue& value : kept.emailAddresses)
        emails.insert(emailKey(value.value));
    for (const Contact& other : others) {
        for (const ContactLabeledValue& value : other.phoneNumbers)
            if (!phones.contains(phoneKey(value.value))) {
                kept.phoneNumbers.append(value);
                // Noted at once, so that the same number on a further card is not added again.
                phones.insert(phoneKey(value.value));
            }
        for (const ContactLabeledValue& value : other.emailAddresses)
            if (!emails.contains(emailKey(value.value))) {
                kept.emailAddresses.append(value);
                emails.insert(emailKey(value.value));
            }
    }
    for (const Contact& other : others) {
        // A field of the kept card is filled only if it is empty, and the first card in the list
        // that has a value supplies it. Each field is settled on its own.
        if (kept.givenName.isEmpty() && !other.givenName.isEmpty())
            kept.givenName = other.givenName;
        if (kept.familyName.isEmpty() && !other.familyName.isEmpty())
            kept.familyName = other.familyName;
        if (kept.organizationName.isEmpty() && !other.organizationName.isEmpty())
            kept.organizationName = other.organizationName;
    }
    return {ContactUpdate{std::move(kept), others}, others};
}

std::expected<void, ContactStoreError>
ContactCleanupService::merge(const QList<Contact>& contacts) const
{
    // Nothing to merge counts as success, and this is tested before the store is.
    if (contacts.size() < 2)
        return {};
    if (!m_store)
        return std::unexpected(ContactStoreError{QStringLiteral("No address book.")});
    // The filled-up card and the deletions travel in one request, not as two separate saves.
    return m_store->execute(mergeRequest(contacts));
}

std::expected<void, ContactStoreError>
ContactCleanupService::deleteContacts(const QList<Contact>& contacts) const
{
    if (!m_store)
        return std::unexpected(ContactStoreError{QStringLiteral("No address book.")});
    // No card is updated, and all the contacts passed in are deleted; the caller must leave out
    // the one to keep.
    return m_store->execute({std::nullopt, contacts});
}

bool ContactCleanupService::canUndo() const
{
    return m_store && m_store->canUndoLastSave();
}

std::expected<void, ContactStoreError> ContactCleanupService::undoLast() const
{
    if (!m_store)
        return std::unexpected(ContactStoreError{QStringLiteral("No address book.")});
    return m_store->undoLastSave();
}

// The search hashes the key from contactNameKeyOfLowerName() but confirms matches with this one.
// Both must give the same text for a contact, or equal names would be missed.
QString ContactCleanupService::normalizedName(const Contact& contact)
{
    return contactNameKey(contact);
}

// Likewise has to agree with writeContactPhoneKey(), whose result the search hashes.
QString ContactCleanupService::normalizedPhone(QStringView phone)
{
    return contactPhoneKey(phone);
}

int ContactCleanupService::levenshteinDistance(const QString& a, const QString& b)
{
    return contactNameDistance(a, b);
}

// Works on any list the caller has, while searchDuplicates() goes through similarNameCandidates()
// with the names it has already clustered.
QList<QList<Contact>> ContactCleanupService::similarNameGroups(const QList<Contact>& contacts,
                                                               int maxDistance)
{
    return findSimilarNameGroups(contacts, maxDistance);
}

} // namespace orvanta
