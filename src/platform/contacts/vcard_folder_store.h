#pragma once

#include "platform/contacts/contact_store.h"
#include "platform/contacts/contact_trash.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvanta {

// The address book of this platform: the vCard files (".vcf" or ".vcard" in any case, not
// hidden, not links) of one folder, each holding one card or many.
//
// A contact is identified by its UID when no other card of the book has the same one, else by
// "<file name>#<card number>". Saving rewrites a card's file atomically (its mode kept), changing
// only the lines the save touches. Deleting moves a card to the Trash: a file that holds nothing
// else goes whole; a card of a shared file is first written alone as "<full name>.vcf" in a
// private folder inside the book (same file system) and trashed from there, and only then is
// its file rewritten without it. Before anything is written, every file involved is checked to
// be the one read (device, inode, size, modification time, and the card's bytes); a save's own
// writes count as read.
class VCardFolderStore final : public ContactStore {
public:
    using FileWriter =
        std::function<std::expected<void, QString>(const QString& path, const QByteArray& bytes)>;

    static constexpr qint64 kMaxFileBytes = qint64(128) << 20;
    // The private folder where a card of a shared file waits for the Trash.
    static constexpr const char* kRemovalFolder = ".orvanta-removed-cards";

    // `folder` empty: defaultFolder() at each call. `writer` empty: an atomic write.
    explicit VCardFolderStore(QString folder = {},
                              std::shared_ptr<ContactTrash> trash = SystemContactTrash::shared(),
                              FileWriter writer = {});

    // The folder named by ORVANTA_CONTACTS_DIR, else "Contacts" in the application's data
    // folder, created on demand. Empty when it cannot be made.
    static QString defaultFolder();
    QString folder() const;

    bool requestAccess() override;
    ContactFetchResult fetchAll() override;
    std::expected<void, ContactStoreError> execute(const ContactSaveRequest& request) override;

private:
    QString m_folder;
    std::shared_ptr<ContactTrash> m_trash;
    FileWriter m_writer;
    std::mutex m_saveMutex;
};

// The state of a regular file now; none when it is missing or not a regular file.
std::optional<ContactFileStamp> contactFileStamp(const QString& path);

} // namespace orvanta
