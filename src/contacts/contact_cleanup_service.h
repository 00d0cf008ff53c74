#pragma once

#include "contacts/contact_duplicate_group.h"
#include "platform/contacts/contact_store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>

namespace orvanta {

// What a search found, with the cards that could not be read.
struct ContactDuplicateSearch {
    QList<ContactDuplicateGroup> groups;
    QStringList problems;
};

// Finds probable duplicates in the address book and cleans them up: merges a group into its
// first contact, or deletes contacts. Every call blocks; the screen calls them on a worker.
// The service keeps nothing between calls, so calls from several threads are safe as far as the
// store's are.
class ContactCleanupService {
public:
    // The system address book (the vCard folder).
    ContactCleanupService();
    explicit ContactCleanupService(std::shared_ptr<ContactStore> store);

    // Whether the book can be read; never throws, never asks.
    bool requestAccess() const;
    // Whether access is granted by choosing the book's folder (the vCard folder); then the screen
    // asks the user for one and hands it to chooseFolder(), which remembers it and says whether
    // it can be read.
    bool grantsAccessByFolder() const;
    bool chooseFolder(const QString& folder) const;
    // The folder the book is read from; empty when none.
    QString folder() const;
    // Every contact, by given name (the locale's collation), then family name, then identifier.
    QList<Contact> fetchAllContacts() const;
    // The groups, largest first: same names, then same phone numbers, then similar names.
    QList<ContactDuplicateGroup> findDuplicates() const;
    ContactDuplicateSearch searchDuplicates() const;

    // Merges the others into the first contact and deletes them, in one save: the first keeps
    // its values and gains every phone number and e-mail address it lacks (exact text), and its
    // empty given, family and organisation names are filled in group order. Nothing happens for
    // fewer than two contacts.
    std::expected<void, ContactStoreError> merge(const QList<Contact>& contacts) const;
    std::expected<void, ContactStoreError> deleteContacts(const QList<Contact>& contacts) const;
    // Whether the last merge or deletion can be taken back, and taking it back: the cards it
    // removed come back from the Trash and the kept card reads as before.
    bool canUndo() const;
    std::expected<void, ContactStoreError> undoLast() const;

    static QString normalizedName(const Contact& contact);
    static QString normalizedPhone(QStringView phone);
    static int levenshteinDistance(const QString& a, const QString& b);
    static QList<QList<Contact>> similarNameGroups(const QList<Contact>& contacts, int maxDistance);

    // The merged contact and its save request, as merge() builds them.
    static ContactSaveRequest mergeRequest(const QList<Contact>& contacts);

private:
    std::shared_ptr<ContactStore> m_store;
};

} // namespace orvanta
