#pragma once

// The committed vCard fixtures (tests/contacts/fixtures), an in-memory contact store, and
// generated address books for tests and benchmarks.

#include "platform/contacts/contact_store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

namespace orvanta::test {

QString contactFixtureFolder();
QStringList contactFixtureNames(); // the .vcf files, sorted
QByteArray contactFixture(const QString& name);

// A contact for logic tests: names, phone numbers and e-mail addresses, each value's origin
// pointing at the contact itself.
Contact makeContact(const QString& identifier, const QString& givenName, const QString& familyName,
                    const QStringList& phones = {}, const QStringList& emails = {});

// An address book in memory. Access, fetch and save can be made to fail, and a fetch can be
// held until released to order overlapping searches.
class FakeContactStore : public ContactStore {
public:
    bool accessGranted = true;
    // Access is granted by choosing the book's folder, as with the vCard folder.
    bool accessByFolder = false;
    QString chosenFolder;
    QList<Contact> contacts;
    QStringList problems;
    std::optional<QString> saveError; // every save fails with it while set

    bool requestAccess() override;
    bool grantsAccessByFolder() const override { return accessByFolder; }
    // Takes any folder and grants access.
    bool chooseFolder(const QString& folder) override;
    QString folder() const override { return chosenFolder; }
    ContactFetchResult fetchAll() override;
    std::expected<void, ContactStoreError> execute(const ContactSaveRequest& request) override;
    // Puts the contacts back as they were before the last successful save.
    bool canUndoLastSave() const override;
    std::expected<void, ContactStoreError> undoLastSave() override;

    // Replaces the contacts while searches may be running.
    void setContacts(QList<Contact> replacement);
    // Requests executed so far (failed ones included).
    QList<ContactSaveRequest> requests() const;
    int fetchCount() const;
    // While set, each fetch calls it (on the fetching thread) before it returns.
    void setFetchHook(std::function<void(int fetchNumber)> hook);

private:
    mutable std::mutex m_mutex;
    QList<ContactSaveRequest> m_requests;
    std::optional<QList<Contact>> m_beforeLastSave;
    int m_fetches = 0;
    std::function<void(int)> m_fetchHook;
};

struct GeneratedBook {
    QByteArray vcards; // every card, one after the other (3.0, CRLF)
    QList<QByteArray> cards;
};

// A book of `count` cards from `seed`: about 5 % near duplicates of another card (a letter
// changed, added or dropped), 3 % sharing a phone number with another card, photos on 10 %.
GeneratedBook generateContactBook(int count, unsigned seed = 1);

} // namespace orvanta::test
