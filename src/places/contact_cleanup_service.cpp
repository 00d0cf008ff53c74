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

namespace orvanta {

namespace {

constexpr int kSimilarNameDistance = 2;

// Buckets that remember the order their keys first came in, so that equal searches give equal
// results.
struct Buckets {
    QHash<QString, QList<int>> members;
    QStringList order;

    void add(const QString& key, int index)
    {
        auto found = members.find(key);
        if (found == members.end()) {
            members.insert(key, {index});
            order.append(key);
        } else if (found->back() != index) {
            found->append(index);
        }
    }
};

ContactDuplicateGroup makeGroup(QList<Contact> contacts, QString reason)
{
    return {newUuidText(), std::move(contacts), std::move(reason)};
}

} // namespace

ContactCleanupService::ContactCleanupService()
    : m_store(std::make_shared<VCardFolderStore>())
{
}

ContactCleanupService::ContactCleanupService(std::shared_ptr<ContactStore> store)
    : m_store(std::move(store))
{
}

bool ContactCleanupService::requestAccess() const
{
    return m_store && m_store->requestAccess();
}

ContactFetchResult ContactCleanupService::fetchSorted() const
{
    if (!m_store)
        return {};
    ContactFetchResult fetched = m_store->fetchAll();
    QList<Contact>& contacts = fetched.contacts;
    const QCollator collator;
    struct Key {
        QCollatorSortKey given;
        QCollatorSortKey family;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(contacts.size()));
    for (const Contact& contact : contacts)
        keys.push_back({collator.sortKey(contact.givenName), collator.sortKey(contact.familyName)});
    std::vector<int> order(static_cast<std::size_t>(contacts.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (const int c = keys[a].given.compare(keys[b].given); c != 0)
            return c < 0;
        if (const int c = keys[a].family.compare(keys[b].family); c != 0)
            return c < 0;
        return contacts[a].identifier < contacts[b].identifier;
    });
    QList<Contact> sorted;
    sorted.reserve(contacts.size());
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

ContactDuplicateSearch ContactCleanupService::searchDuplicates() const
{
    ContactFetchResult fetched = fetchSorted();
    ContactDuplicateSearch search{{}, std::move(fetched.problems)};
    const QList<Contact>& contacts = fetched.contacts;
    if (contacts.size() < 2)
        return search;

    QList<ContactDuplicateGroup> byName;
    Buckets names;
    for (int i = 0; i < contacts.size(); ++i)
        if (const QString key = normalizedName(contacts[i]); !key.isEmpty())
            names.add(key, i);
    QSet<QString> grouped;
    for (const QString& key : names.order) {
        const QList<int>& members = names.members[key];
        if (members.size() < 2)
            continue;
        QList<Contact> group;
        for (const int i : members) {
            group.append(contacts[i]);
            grouped.insert(contacts[i].identifier);
        }
        byName.append(makeGroup(std::move(group), QStringLiteral("Same name: ") + key));
    }

    // A contact stands once in a number's bucket, however many of its numbers give the key.
    QList<ContactDuplicateGroup> byPhone;
    Buckets phones;
    for (int i = 0; i < contacts.size(); ++i)
        for (const ContactLabeledValue& number : contacts[i].phoneNumbers)
            if (const QString key = normalizedPhone(number.value); !key.isEmpty())
                phones.add(key, i);
    for (const QString& key : phones.order) {
        const QList<int>& members = phones.members[key];
        if (members.size() < 2)
            continue;
        QList<Contact> group;
        for (const int i : members)
            if (!grouped.contains(contacts[i].identifier))
                group.append(contacts[i]);
        if (group.size() > 1)
            byPhone.append(makeGroup(std::move(group), QStringLiteral("Same phone: ") + key));
    }

    QSet<QString> collected = grouped;
    for (const ContactDuplicateGroup& group : byPhone)
        for (const Contact& contact : group.contacts)
            collected.insert(contact.identifier);
    QList<ContactDuplicateGroup> bySimilarName;
    for (QList<Contact>& candidate : similarNameGroups(contacts, kSimilarNameDistance)) {
        const bool allKnown =
            std::all_of(candidate.begin(), candidate.end(),
                        [&](const Contact& c) { return collected.contains(c.identifier); });
        if (allKnown)
            continue;
        const QString reason =
            QStringLiteral("Similar names: ") + contactFullName(candidate[0]).value_or(QString()) +
            QStringLiteral(" / ") + contactFullName(candidate[1]).value_or(QString());
        bySimilarName.append(makeGroup(std::move(candidate), reason));
    }

    QList<ContactDuplicateGroup>& groups = search.groups;
    groups = byName + byPhone + bySimilarName;
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ContactDuplicateGroup& a, const ContactDuplicateGroup& b) {
                         return a.contacts.size() > b.contacts.size();
                     });
    return search;
}

ContactSaveRequest ContactCleanupService::mergeRequest(const QList<Contact>& contacts)
{
    if (contacts.size() < 2)
        return {};
    Contact kept = contacts.front();
    const QList<Contact> others = contacts.sliced(1);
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
                phones.insert(value.value);
            }
        for (const ContactLabeledValue& value : other.emailAddresses)
            if (!emails.contains(value.value)) {
                kept.emailAddresses.append(value);
                emails.insert(value.value);
            }
    }
    for (const Contact& other : others) {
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
    return m_store->execute({std::nullopt, contacts});
}

QString ContactCleanupService::normalizedName(const Contact& contact)
{
    return contactNameKey(contact);
}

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
