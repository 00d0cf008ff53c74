#pragma once

#include "platform/contacts/contact.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace orvanta {

struct ContactStoreError {
    QString message;
    QString userMessage() const { return message; }
};

struct ContactFetchResult {
    QList<Contact> contacts;
    // Cards and files that could not be read, each naming the file, card and line.
    QStringList problems;
};

// A contact to rewrite with new values. For a merge, `mergedFrom` lists the contacts whose
// values it took (each value's origin names its card) and whose other properties it gains.
struct ContactUpdate {
    Contact contact;
    QList<Contact> mergedFrom;
};

// What one save does: first the update, then the deletions in order.
struct ContactSaveRequest {
    std::optional<ContactUpdate> update;
    QList<Contact> deletions;
};

// The user's address book. Calls may come from any thread; a save runs alone.
class ContactStore {
public:
    virtual ~ContactStore() = default;

    // Whether the book can be read now. Never asks the user.
    virtual bool requestAccess() = 0;
    // Whether access is granted by the user choosing the folder that holds the book; then the
    // screen asks for one and hands it to chooseFolder().
    virtual bool grantsAccessByFolder() const { return false; }
    // Remembers `folder` as the book's, for this run and later ones; whether it can be read.
    virtual bool chooseFolder(const QString& folder)
    {
        Q_UNUSED(folder);
        return false;
    }
    // The folder the book is read from; empty when there is none.
    virtual QString folder() const { return {}; }
    // Every contact that could be read, in the book's own order.
    virtual ContactFetchResult fetchAll() = 0;
    // Carries out the request whole or not at all: the update is written before anything is
    // removed, and on a failure what was done is undone and the failure returned.
    virtual std::expected<void, ContactStoreError> execute(const ContactSaveRequest& request) = 0;

    // Whether the last save of this store can still be taken back.
    virtual bool canUndoLastSave() const { return false; }
    // Takes the last save back: the cards it removed return, the card it rewrote reads as
    // before. Refused, with nothing changed, when the book was changed since at any place the
    // save touched. One undo per save; a failed save leaves nothing to undo.
    virtual std::expected<void, ContactStoreError> undoLastSave()
    {
        return std::unexpected(ContactStoreError{QStringLiteral("There is nothing to undo.")});
    }
};

} // namespace orvanta
