#include "platform/contacts/vcard_folder_store.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "common/file_identity.h"
#include "common/uuid_text.h"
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

// One save: the files it touches, read once and checked against what the contacts were read
// from, then kept in step with what the save writes.
class SaveSession {
public:
    struct File {
        QString path;
        VCardDocument doc;
        ContactFileStamp fetched; // what the contacts were read from
        ContactFileStamp current; // what is on disk now, after this save's own writes
    };

    SaveSession(const QString& folder, ContactTrash& trash,
                const VCardFolderStore::FileWriter& writer)
        : m_folder(QDir::cleanPath(folder))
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

    std::expected<void, ContactStoreError> write(File& file)
    {
        if (contactFileStamp(file.path) != file.current)
            return std::unexpected(changedError(file.path));
        if (auto written = m_writer(file.path, file.doc.serialize()); !written)
            return std::unexpected(
                ContactStoreError{QStringLiteral("“%1” could not be saved: %2")
                                      .arg(QFileInfo(file.path).fileName(), written.error())});
        file.current = contactFileStamp(file.path).value_or(ContactFileStamp{});
        return {};
    }

    // Moves one card to the Trash, then writes its file without it.
    std::expected<void, ContactStoreError> remove(const Contact& contact, File& file,
                                                  VCardCard& card)
    {
        if (card.removed)
            return {}; // named twice in one request
        qsizetype left = 0;
        for (const VCardCard& other : file.doc.cards)
            left += other.removed ? 0 : 1;
        if (left == 1) {
            // The file holds nothing else: it goes whole.
            if (contactFileStamp(file.path) != file.current)
                return std::unexpected(changedError(file.path));
            if (auto moved = m_trash.moveToTrash(file.path); !moved)
                return std::unexpected(trashError(contact, moved.error()));
            card.removed = true;
            return {};
        }

        const QString holding = m_folder + u'/' + QLatin1String(VCardFolderStore::kRemovalFolder);
        const QString folder = holding + u'/' + newUuidText();
        if (!QDir().mkpath(folder))
            return std::unexpected(trashError(contact, QStringLiteral("no private folder")));
        QFile::setPermissions(holding, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        const QString alone = folder + u'/' + cardFileName(contact);
        auto cleanUp = [&] {
            QDir().rmdir(folder);
            QDir().rmdir(holding);
        };
        if (auto written = m_writer(alone, file.doc.originalCardBytes(card)); !written) {
            cleanUp();
            return std::unexpected(trashError(contact, written.error()));
        }
        if (auto moved = m_trash.moveToTrash(alone); !moved) {
            QFile::remove(alone); // our own copy; the card stays in its file
            cleanUp();
            return std::unexpected(trashError(contact, moved.error()));
        }
        cleanUp();
        card.removed = true;
        if (auto written = write(file); !written)
            return std::unexpected(ContactStoreError{
                QStringLiteral("The card of %1 is in the Trash, but its file kept it: %2")
                    .arg(displayName(contact), written.error().message)});
        return {};
    }

private:
    static ContactStoreError trashError(const Contact& contact, const QString& why)
    {
        return {QStringLiteral("The card of %1 could not be moved to the Trash: %2")
                    .arg(displayName(contact), why)};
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
    ContactTrash& m_trash;
    const VCardFolderStore::FileWriter& m_writer;
    std::map<QString, File> m_files;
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
    return AppPaths::dataFolder(QStringLiteral("Contacts"));
}

QString VCardFolderStore::folder() const
{
    return m_folder.isEmpty() ? defaultFolder() : QDir::cleanPath(m_folder);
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
    SaveSession session(folder(), *m_trash, m_writer);

    // Everything is checked before anything is written.
    using Located = std::pair<SaveSession::File*, VCardCard*>;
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

    // The kept card is written first: when that fails, nothing goes to the Trash.
    if (kept) {
        const Contact before = contactFromCard(*kept->second, request.update->contact.identifier);
        applyContactUpdate(*kept->second, before, request.update->contact, sources);
        if (auto written = session.write(*kept->first); !written)
            return written;
    }
    for (qsizetype i = 0; i < deletions.size(); ++i) {
        if (auto removed =
                session.remove(request.deletions[i], *deletions[i].first, *deletions[i].second);
            !removed)
            return removed;
    }
    return {};
}

} // namespace orvanta
