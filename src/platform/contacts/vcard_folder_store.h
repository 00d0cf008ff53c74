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
// hidden, not links) of one folder, each holding one card or many. The folder is the one the
// user chose when granting access (a vdir as contact-sync tools keep it, or exported files),
// remembered like any folder the user chose.
//
// A contact is identified by its UID when no other card of the book has the same one, else by
// "<file name>#<card number>". Saving rewrites a card's file atomically (its mode kept), changing
// only the lines the save touches. Deleting moves a card to the Trash: a file that holds nothing
// else goes whole; a card of a shared file is first written alone as "<full name>.vcf" in a
// private folder inside the book (same file system) and trashed from there, and only then is
// its file rewritten without it.
//
// A save is whole or nothing. Before anything is written, every file involved is checked to be
// the one read (device, inode, size, modification time, and the card's bytes; a save's own
// writes count as read), and every file to be rewritten is checked to read back with its other
// cards as they were. Then, in this order: the lone copies of the cards leaving shared files are
// written; the kept card of a merge is written; the copies go to the Trash; the shared files are
// rewritten without their cards (the kept card's file first, when it loses cards too: then the
// merged card and those removals are one write); the files that held nothing else go to the
// Trash. Nothing leaves the book before what replaces it is written. When a step fails, the steps
// before it are undone in reverse (files written back as they were read, files taken back from the
// Trash), so the book is as it was; copies stay in the Trash only when an undo failed too, so that
// no card is ever lost.
class VCardFolderStore final : public ContactStore {
public:
    using FileWriter =
        std::function<std::expected<void, QString>(const QString& path, const QByteArray& bytes)>;

    static constexpr qint64 kMaxFileBytes = qint64(128) << 20;
    // The private folder where a card of a shared file waits for the Trash.
    static constexpr const char* kRemovalFolder = ".orvanta-removed-cards";
    // The user default that remembers the chosen folder (bookmark data).
    static constexpr const char* kFolderBookmarkKey = "contactsFolderBookmark";

    // `folder` empty: defaultFolder() at each call. `writer` empty: an atomic write.
    explicit VCardFolderStore(QString folder = {},
                              std::shared_ptr<ContactTrash> trash = SystemContactTrash::shared(),
                              FileWriter writer = {});

    // The folder named by ORVANTA_CONTACTS_DIR, else the one the user chose; empty when there
    // is none.
    static QString defaultFolder();
    // The folder the user chose, resolved from its bookmark (renewed when stale); empty when none
    // was chosen.
    static QString rememberedFolder();
    // Remembers `folder` as the user's choice; false when it is no folder.
    static bool rememberFolder(const QString& folder);

    QString folder() const override;
    bool requestAccess() override;
    bool grantsAccessByFolder() const override { return m_folder.isEmpty(); }
    bool chooseFolder(const QString& folder) override;
    ContactFetchResult fetchAll() override;
    std::expected<void, ContactStoreError> execute(const ContactSaveRequest& request) override;

    // The last save is taken back from what it recorded: each file it rewrote is written back
    // as it was read, provided it is still as the save left it, and each file it moved to the
    // Trash whole is put back where it was. Cards of shared files come back with their files
    // (their lone copies stay in the Trash). Everything is checked before anything is changed.
    bool canUndoLastSave() const override;
    std::expected<void, ContactStoreError> undoLastSave() override;

    // What a save did, for its undo.
    struct SaveReceipt {
        struct Rewrite {
            QString path;
            QByteArray before;      // the bytes it had when the save read it
            ContactFileStamp after; // its state when the save ended
        };
        struct TrashedFile {
            QString trashedPath;
            QString originalPath;
        };
        QList<Rewrite> rewrites;
        QList<TrashedFile> trashedFiles;
    };

private:
    QString m_folder;
    std::shared_ptr<ContactTrash> m_trash;
    FileWriter m_writer;
    mutable std::mutex m_saveMutex;
    std::optional<SaveReceipt> m_lastSave;
};

// The state of a regular file now; none when it is missing or not a regular file.
std::optional<ContactFileStamp> contactFileStamp(const QString& path);

} // namespace orvanta
