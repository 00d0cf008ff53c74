#include "platform/contacts/vcard_folder_store.h"

#include "common/atomic_file.h"
#include "common/file_identity.h"
#include "common/user_defaults.h"
#include "common/uuid_text.h"
#include "platform/bookmarks.h"
#include "platform/contacts/vcard_contact.h"
#include "platform/contacts/vcard_document.h"
#include "platform/contacts/vcard_merge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <map>
#include <sys/stat.h>

namespace orvanta {

std::optional<ContactFileStamp> contactFileStamp(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return ContactFileStamp{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

namespace {

bool isCardFileName(const QString& name)
{
    return !name.startsWith(u'.') && (name.endsWith(u".vcf", Qt::CaseInsensitive) ||
                                      name.endsWith(u".vcard", Qt::CaseInsensitive));
}

QString displayName(const Contact& contact)
{
    return contactFullName(contact).value_or(contact.identifier);
}

// "<full name>.vcf", safe as a file name.
QString cardFileName(const Contact& contact)
{
    QString name = contactFullName(contact).value_or(QString()).simplified();
    for (QChar& c : name)
        if (c == u'/' || c.unicode() < 0x20 || c == QChar(0x7f))
            c = u'-';
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    while (name.toUtf8().size() > 200) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    if (name.isEmpty())
        name = QStringLiteral("Contact");
    return name + QStringLiteral(".vcf");
}

ContactStoreError changedError(const QString& path)
{
    return {QStringLiteral("“%1” was changed after the contacts were read; nothing was written "
                           "to it.")
                .arg(QFileInfo(path).fileName())};
}

// Whether `written` reads as `doc` says it should: every card that stays, in order, with the
// bytes the document writes for it and as valid or malformed as before. A removal must never
// make another card read differently (a card inside a malformed one, once its neighbour is
// gone, could turn it into a contact the user never saw).
bool readsAsPlanned(const VCardDocument& doc, const QByteArray& written, const QString& name)
{
    const VCardDocument reread = VCardDocument::parse(written, name);
    qsizetype next = 0;
    for (const VCardCard& card : doc.cards) {
        if (card.removed)
            continue;
        if (next >= reread.cards.size())
            return false;
        const VCardCard& now = reread.cards[next++];
        if (now.isValid() != card.isValid() || reread.originalCardBytes(now) != doc.cardBytes(card))
            return false;
    }
    return next == reread.cards.size();
}

// One save: the files it touches, read once and checked against what the contacts were read
// from, then kept in step with what the save writes; and the steps done so far, to be undone
// when a later one fails.
class SaveSession {
public:
    struct File {
        QString path;
        VCardDocument doc;        // doc.bytes stay as read: what an undo writes back
        ContactFileStamp fetched; // what the contacts were read from
        ContactFileStamp current; // what is on disk now, after this save's own writes
        bool undone = false;
    };
    // A card leaving a file that keeps others, and its copy on the way to the Trash.
    struct Removal {
        const Contact* contact = nullptr;
        File* file = nullptr;
        VCardCard* card = nullptr;
        QString copyFolder;
        QString copy;
    };

    SaveSession(const QString& folder, ContactTrash& trash,
                const VCardFolderStore::FileWriter& writer)
        : m_folder(QDir::cleanPath(folder))
        , m_holding(m_folder + u'/' + QLatin1String(VCardFolderStore::kRemovalFolder))
        , m_trash(trash)
        , m_writer(writer)
    {
    }

    // The file and card a contact was read from, checked.
    std::expected<std::pair<File*, VCardCard*>, ContactStoreError> locate(const Contact& contact)
    {
        const ContactSource& source = contact.source;
        if (source.filePath.isEmpty() ||
            QDir::cleanPath(QFileInfo(source.filePath).absolutePath()) != m_folder)
            return std::unexpected(
                ContactStoreError{QStringLiteral("%1 is not a card of this address book.")
                                      .arg(displayName(contact))});
        auto file = load(source.filePath, source.stamp);
        if (!file)
            return std::unexpected(file.error());
        if ((*file)->fetched != source.stamp)
            return std::unexpected(changedError(source.filePath));
        VCardDocument& doc = (*file)->doc;
        if (source.card < 1 || source.card > doc.cards.size())
            return std::unexpected(changedError(source.filePath));
        VCardCard& card = doc.cards[source.card - 1];
        if (!card.isValid() || card.removed ||
            vcardBytesHash(doc.originalCardBytes(card)) != source.cardHash)
            return std::unexpected(changedError(source.filePath));
        return std::pair{*file, &card};
    }

    // Writes `bytes` over a file of the save, which must still be as this save left it.
    std::expected<void, ContactStoreError> write(File& file, const QByteArray& bytes)
    {
        if (contactFileStamp(file.path) != file.current)
            return std::unexpected(changedError(file.path));
        if (auto written = m_writer(file.path, bytes); !written)
            return std::unexpected(
                ContactStoreError{QStringLiteral("“%1” could not be saved: %2")
                                      .arg(QFileInfo(file.path).fileName(), written.error())});
        file.current = contactFileStamp(file.path).value_or(ContactFileStamp{});
        recordRewrite(file);
        // Undone where it stands among the steps, so that a file that lost a card is written
        // back before the copy of that card leaves the Trash. The file is written back once,
        // by the undo of its last write.
        m_undo.push_back({false, [this, &file]() -> std::expected<void, QString> {
                              if (std::exchange(file.undone, true))
                                  return {};
                              return writeBack(file);
                          }});
        return {};
    }

    // Writes the lone copy of a card that leaves a shared file, in a private folder of its own.
    std::expected<void, ContactStoreError> writeCopy(Removal& removal)
    {
        removal.copyFolder = m_holding + u'/' + newUuidText();
        m_copyFolders.append(removal.copyFolder);
        if (!QDir().mkpath(removal.copyFolder))
            return std::unexpected(
                trashError(*removal.contact, QStringLiteral("no private folder could be made")));
        QFile::setPermissions(m_holding, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
        removal.copy = removal.copyFolder + u'/' + cardFileName(*removal.contact);
        const QByteArray bytes = removal.file->doc.originalCardBytes(*removal.card);
        if (auto written = m_writer(removal.copy, bytes); !written) {
            QFile::remove(removal.copy); // our own copy, whatever part of it was written
            return std::unexpected(trashError(*removal.contact, written.error()));
        }
        // Our own file: removed for good when the save is undone.
        m_undo.push_back({false, [copy = removal.copy] {
                              QFile::remove(copy);
                              return std::expected<void, QString>();
                          }});
        return {};
    }

    std::expected<void, ContactStoreError> trashCopy(const Removal& removal)
    {
        auto moved = m_trash.moveToTrash(removal.copy);
        if (!moved)
            return std::unexpected(trashError(*removal.contact, moved.error()));
        // Taken back only while the book is whole again: a copy in the Trash is the only one of a
        // card whose file could not be written back.
        m_undo.push_back({true, [this, trashed = *moved, copy = removal.copy] {
                              return m_trash.putBack(trashed, copy);
                          }});
        return {};
    }

    // Moves a file whose every card leaves to the Trash.
    std::expected<void, ContactStoreError> trashFile(File& file, const Contact& contact)
    {
        if (contactFileStamp(file.path) != file.current)
            return std::unexpected(changedError(file.path));
        auto moved = m_trash.moveToTrash(file.path);
        if (!moved)
            return std::unexpected(trashError(contact, moved.error()));
        m_undo.push_back({false, [this, trashed = *moved, path = file.path] {
                              return m_trash.putBack(trashed, path);
                          }});
        m_receipt.trashedFiles.append({*moved, file.path});
        return {};
    }

    // What the save did, once it is done.
    const VCardFolderStore::SaveReceipt& receipt() const { return m_receipt; }

    // Undoes every step done, last first, and says what failed and where the book stands.
    ContactStoreError undo(const ContactStoreError& failure)
    {
        QStringList failed;
        for (auto step = m_undo.rbegin(); step != m_undo.rend(); ++step) {
            if (step->takesCopyFromTrash && !failed.isEmpty())
                continue;
            if (auto done = step->run(); !done)
                failed.append(done.error());
        }
        m_undo.clear();
        finish();
        if (failed.isEmpty())
            return {failure.message + QStringLiteral(" The address book was left as it was.")};
        return {failure.message + QStringLiteral(" Putting the address book back failed too: ") +
                failed.join(u' ') +
                QStringLiteral(" No card was lost: the removed ones are in the Trash.")};
    }

    // Removes the private folders, empty once their copies are in the Trash or taken back.
    void finish()
    {
        if (m_copyFolders.isEmpty())
            return;
        for (const QString& folder : std::as_const(m_copyFolders))
            QDir().rmdir(folder);
        m_copyFolders.clear();
        QDir().rmdir(m_holding);
    }

private:
    struct Step {
        bool takesCopyFromTrash = false;
        std::function<std::expected<void, QString>()> run;
    };

    static ContactStoreError trashError(const Contact& contact, const QString& why)
    {
        return {QStringLiteral("The card of %1 could not be moved to the Trash: %2")
                    .arg(displayName(contact), why)};
    }

    // A file written twice in one save is undone to the bytes it had before the first write.
    void recordRewrite(const File& file)
    {
        for (VCardFolderStore::SaveReceipt::Rewrite& rewrite : m_receipt.rewrites)
            if (rewrite.path == file.path) {
                rewrite.after = file.current;
                return;
            }
        m_receipt.rewrites.append({file.path, file.doc.bytes, file.current});
    }

    // A file of the save back as it was read.
    std::expected<void, QString> writeBack(File& file)
    {
        const QString name = QFileInfo(file.path).fileName();
        if (contactFileStamp(file.path) != file.current)
            return std::unexpected(
                QStringLiteral("“%1” was changed meanwhile and was left as it is.").arg(name));
        if (auto written = m_writer(file.path, file.doc.bytes); !written)
            return std::unexpected(
                QStringLiteral("“%1” could not be written back: %2").arg(name, written.error()));
        file.current = contactFileStamp(file.path).value_or(ContactFileStamp{});
        return {};
    }

    std::expected<File*, ContactStoreError> load(const QString& path,
                                                 const ContactFileStamp& expected)
    {
        if (auto found = m_files.find(path); found != m_files.end())
            return &found->second;
        const auto before = contactFileStamp(path);
        if (!before || *before != expected)
            return std::unexpected(changedError(path));
        auto bytes = readRegularFile(path, VCardFolderStore::kMaxFileBytes);
        if (!bytes)
            return std::unexpected(
                ContactStoreError{QStringLiteral("“%1” could not be read: %2")
                                      .arg(QFileInfo(path).fileName(), bytes.error().message)});
        if (contactFileStamp(path) != before)
            return std::unexpected(changedError(path));
        File file{path, VCardDocument::parse(std::move(*bytes), QFileInfo(path).fileName()),
                  *before, *before};
        return &m_files.emplace(path, std::move(file)).first->second;
    }

    QString m_folder;
    QString m_holding;
    ContactTrash& m_trash;
    const VCardFolderStore::FileWriter& m_writer;
    std::map<QString, File> m_files;
    std::vector<Step> m_undo;
    QStringList m_copyFolders;
    VCardFolderStore::SaveReceipt m_receipt;
};

} // namespace

VCardFolderStore::VCardFolderStore(QString folder, std::shared_ptr<ContactTrash> trash,
                                   FileWriter writer)
    : m_folder(std::move(folder))
    , m_trash(trash ? std::move(trash) : SystemContactTrash::shared())
    , m_writer(writer ? std::move(writer) : FileWriter(&writeFileAtomically))
{
}

QString VCardFolderStore::defaultFolder()
{
    const QString named = qEnvironmentVariable("ORVANTA_CONTACTS_DIR");
    if (!named.isEmpty())
        return QDir::cleanPath(QFileInfo(named).absoluteFilePath());
    return rememberedFolder();
}

QString VCardFolderStore::rememberedFolder()
{
    const QString key = QLatin1String(kFolderBookmarkKey);
    const QByteArray data = UserDefaults::value(key).toByteArray();
    if (data.isEmpty())
        return {};
    const auto resolved = Bookmarks::system().resolve(data);
    if (!resolved)
        return {};
    if (resolved->isStale) {
        // The folder was replaced under its name (a sync tool writing it anew): the name is what
        // the user chose.
        if (auto fresh = Bookmarks::system().bookmarkData(resolved->path))
            UserDefaults::setValue(key, *fresh);
    }
    return QDir::cleanPath(resolved->path);
}

bool VCardFolderStore::rememberFolder(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    const auto data = Bookmarks::system().bookmarkData(folder);
    if (!data)
        return false;
    UserDefaults::setValue(QLatin1String(kFolderBookmarkKey), *data);
    return true;
}

QString VCardFolderStore::folder() const
{
    return m_folder.isEmpty() ? defaultFolder() : QDir::cleanPath(m_folder);
}

bool VCardFolderStore::chooseFolder(const QString& folder)
{
    return rememberFolder(folder) && requestAccess();
}

bool VCardFolderStore::requestAccess()
{
    const QString path = folder();
    if (path.isEmpty())
        return false;
    const QDir dir(path);
    return dir.exists() && dir.isReadable();
}

ContactFetchResult VCardFolderStore::fetchAll()
{
    ContactFetchResult result;
    const QString path = folder();
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable()) {
        result.problems.append(
            QStringLiteral("The contacts folder “%1” cannot be read.").arg(path));
        return result;
    }

    struct ReadFile {
        QString path;
        QString name;
        ContactFileStamp stamp;
        VCardDocument doc;
    };
    std::vector<ReadFile> files;
    QSet<FileInode> seen;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!isCardFileName(entry.fileName()))
            continue;
        const QString filePath = entry.absoluteFilePath();
        const auto stamp = contactFileStamp(filePath);
        if (!stamp)
            continue;
        // Two names of one file (hard links) are one file.
        if (seen.contains(FileInode{stamp->device, stamp->inode}))
            continue;
        seen.insert(FileInode{stamp->device, stamp->inode});
        auto bytes = readRegularFile(filePath, kMaxFileBytes);
        if (!bytes) {
            result.problems.append(
                QStringLiteral("%1: %2").arg(entry.fileName(), bytes.error().message));
            continue;
        }
        VCardDocument doc = VCardDocument::parse(std::move(*bytes), entry.fileName());
        result.problems += doc.errors;
        files.push_back({filePath, entry.fileName(), *stamp, std::move(doc)});
    }

    // A UID names a contact only when no other card has it: copies of a card share theirs.
    QHash<QString, int> uidCount;
    for (const ReadFile& file : files)
        for (const VCardCard& card : file.doc.cards)
            if (card.isValid())
                if (const QString uid = cardUid(card); !uid.isEmpty())
                    ++uidCount[uid];
    for (const ReadFile& file : files) {
        for (const VCardCard& card : file.doc.cards) {
            if (!card.isValid())
                continue;
            const QString uid = cardUid(card);
            const QString identifier = !uid.isEmpty() && uidCount.value(uid) == 1
                                           ? uid
                                           : file.name + u'#' + QString::number(card.ordinal);
            Contact contact = contactFromCard(card, identifier);
            contact.source = {file.path, card.ordinal, file.stamp,
                              vcardBytesHash(file.doc.originalCardBytes(card))};
            result.contacts.append(std::move(contact));
        }
    }
    return result;
}

std::expected<void, ContactStoreError> VCardFolderStore::execute(const ContactSaveRequest& request)
{
    std::lock_guard lock(m_saveMutex);
    // Whatever this save does, the one before can no longer be taken back on its own.
    m_lastSave.reset();
    SaveSession session(folder(), *m_trash, m_writer);
    using File = SaveSession::File;

    // Everything is checked before anything is written.
    using Located = std::pair<File*, VCardCard*>;
    std::optional<Located> kept;
    QList<VCardMergeSource> sources;
    if (request.update) {
        auto found = session.locate(request.update->contact);
        if (!found)
            return std::unexpected(found.error());
        kept = *found;
        for (const Contact& other : request.update->mergedFrom) {
            if (other.identifier == request.update->contact.identifier)
                continue;
            auto source = session.locate(other);
            if (!source)
                return std::unexpected(source.error());
            sources.append({&other, source->second, &source->first->doc.bytes});
        }
    }
    QList<Located> deletions;
    for (const Contact& contact : request.deletions) {
        if (request.update && contact.identifier == request.update->contact.identifier)
            return std::unexpected(
                ContactStoreError{QStringLiteral("%1 cannot be saved and deleted at once.")
                                      .arg(displayName(contact))});
        auto found = session.locate(contact);
        if (!found)
            return std::unexpected(found.error());
        deletions.append(*found);
    }

    // What each file becomes, worked out in memory and read back.
    if (kept) {
        const Contact before = contactFromCard(*kept->second, request.update->contact.identifier);
        applyContactUpdate(*kept->second, before, request.update->contact, sources);
    }
    QList<SaveSession::Removal> removals; // of cards leaving files that keep others
    QList<std::pair<File*, const Contact*>> wholeFiles;
    QList<std::pair<File*, QByteArray>> rewrites;
    QList<File*> touched;
    QHash<File*, const Contact*> firstContact;
    for (qsizetype i = 0; i < deletions.size(); ++i) {
        auto [file, card] = deletions[i];
        if (card->removed)
            continue; // named twice in one request
        card->removed = true;
        if (!touched.contains(file)) {
            touched.append(file);
            firstContact.insert(file, &request.deletions[i]);
        }
        removals.append({&request.deletions[i], file, card, {}, {}});
    }
    // The kept card's file is written before any other: on its own when it loses no card, else
    // as the first rewrite, which carries the merged card and the removals at once.
    if (kept && !touched.contains(kept->first))
        touched.prepend(kept->first);
    else if (kept)
        touched.move(touched.indexOf(kept->first), 0);
    for (File* file : std::as_const(touched)) {
        const bool keepsCards = std::any_of(file->doc.cards.begin(), file->doc.cards.end(),
                                            [](const VCardCard& c) { return !c.removed; });
        if (!keepsCards) {
            wholeFiles.append({file, firstContact.value(file)});
            continue;
        }
        QByteArray bytes = file->doc.serialize();
        if (bytes == file->doc.bytes)
            continue; // a merge that adds nothing
        if (!readsAsPlanned(file->doc, bytes, QFileInfo(file->path).fileName()))
            return std::unexpected(
                ContactStoreError{QStringLiteral("Saving would change how other cards of “%1” "
                                                 "read; nothing was written to it.")
                                      .arg(QFileInfo(file->path).fileName())});
        rewrites.append({file, std::move(bytes)});
    }
    removals.removeIf([&](const SaveSession::Removal& removal) {
        return std::any_of(wholeFiles.begin(), wholeFiles.end(),
                           [&](const auto& whole) { return whole.first == removal.file; });
    });
    // A kept file that loses no card is written before the copies go to the Trash.
    std::optional<std::pair<File*, QByteArray>> keptAlone;
    if (kept && !rewrites.isEmpty() && rewrites.front().first == kept->first &&
        !firstContact.contains(kept->first))
        keptAlone = rewrites.takeFirst();

    // Then the steps, each undone when a later one fails.
    auto failed = [&](const ContactStoreError& error) {
        return std::unexpected(session.undo(error));
    };
    for (SaveSession::Removal& removal : removals)
        if (auto written = session.writeCopy(removal); !written)
            return failed(written.error());
    if (keptAlone)
        if (auto written = session.write(*keptAlone->first, keptAlone->second); !written)
            return failed(written.error());
    for (const SaveSession::Removal& removal : std::as_const(removals))
        if (auto moved = session.trashCopy(removal); !moved)
            return failed(moved.error());
    for (const auto& [file, bytes] : std::as_const(rewrites))
        if (auto written = session.write(*file, bytes); !written)
            return failed(written.error());
    for (const auto& [file, contact] : std::as_const(wholeFiles))
        if (auto moved = session.trashFile(*file, *contact); !moved)
            return failed(moved.error());
    session.finish();
    m_lastSave = session.receipt();
    return {};
}

bool VCardFolderStore::canUndoLastSave() const
{
    std::lock_guard lock(m_saveMutex);
    return m_lastSave.has_value();
}

std::expected<void, ContactStoreError> VCardFolderStore::undoLastSave()
{
    std::lock_guard lock(m_saveMutex);
    if (!m_lastSave)
        return std::unexpected(ContactStoreError{QStringLiteral("There is nothing to undo.")});
    const SaveReceipt receipt = *std::exchange(m_lastSave, std::nullopt);
    const auto nameOf = [](const QString& path) { return QFileInfo(path).fileName(); };

    // Nothing is changed unless every part of the save can be taken back.
    for (const SaveReceipt::Rewrite& rewrite : receipt.rewrites)
        if (contactFileStamp(rewrite.path) != rewrite.after)
            return std::unexpected(ContactStoreError{
                QStringLiteral("“%1” was changed after the last change was made; nothing was "
                               "undone.")
                    .arg(nameOf(rewrite.path))});
    for (const SaveReceipt::TrashedFile& trashed : receipt.trashedFiles) {
        if (QFileInfo(trashed.originalPath).exists() || QFileInfo(trashed.originalPath).isSymLink())
            return std::unexpected(ContactStoreError{
                QStringLiteral("Another file is now named “%1”; nothing was undone.")
                    .arg(nameOf(trashed.originalPath))});
        if (!QFileInfo::exists(trashed.trashedPath))
            return std::unexpected(ContactStoreError{
                QStringLiteral("“%1” is no longer in the Trash; nothing was undone.")
                    .arg(nameOf(trashed.originalPath))});
    }

    // The removed cards come back first, so that a failure later loses nothing.
    for (const SaveReceipt::TrashedFile& trashed : receipt.trashedFiles)
        if (auto back = m_trash->putBack(trashed.trashedPath, trashed.originalPath); !back)
            return std::unexpected(
                ContactStoreError{QStringLiteral("“%1” could not be taken back from the Trash: %2")
                                      .arg(nameOf(trashed.originalPath), back.error())});
    for (const SaveReceipt::Rewrite& rewrite : receipt.rewrites) {
        if (contactFileStamp(rewrite.path) != rewrite.after)
            return std::unexpected(ContactStoreError{
                QStringLiteral("“%1” was changed meanwhile and was left as it is.")
                    .arg(nameOf(rewrite.path))});
        if (auto written = m_writer(rewrite.path, rewrite.before); !written)
            return std::unexpected(
                ContactStoreError{QStringLiteral("“%1” could not be written back: %2")
                                      .arg(nameOf(rewrite.path), written.error())});
    }
    return {};
}

} // namespace orvanta
