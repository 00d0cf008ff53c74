#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr int kMaxNameAttempts = 10'000;

// A Trash folder with its "files" and "info" folders in place.
struct TrashFolder {
    QByteArray path;
    // The folder of the volume the entries' places are recorded relative to; empty for the home
    // Trash, whose entries record absolute places.
    QByteArray top;
};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::unexpected<TrashFailure> failure(const QString& what, int error)
{
    return std::unexpected(TrashFailure(what + QStringLiteral(": ") + systemText(error),
                                        TrashFailure::reasonOf(error)));
}

std::unexpected<TrashFailure> noTrashFolder()
{
    return std::unexpected(
        TrashFailure(QStringLiteral("No Trash folder could be used for this file."),
                     TrashFailure::Reason::noTrash));
}

bool isOwnFolder(const QByteArray& path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::getuid();
}

// Makes a folder only its owner may enter, or accepts one of ours that is there already
// (never a link put in its place).
bool ensureOwnFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) == 0)
        return true;
    return errno == EEXIST && isOwnFolder(path);
}

bool ensureTrashFolder(const QByteArray& trash)
{
    return ensureOwnFolder(trash) && ensureOwnFolder(trash + "/files") &&
           ensureOwnFolder(trash + "/info");
}

// The topmost folder of the volume that holds `folder` (canonical), found by walking up while
// the device stays the same.
QByteArray volumeTop(const QByteArray& folder, dev_t device)
{
    QByteArray top = folder;
    while (top != "/") {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        struct stat status {};
        if (::stat(parent.constData(), &status) != 0 || status.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

// The Trash of a volume other than the home folder's: "$top/.Trash/$uid" when the
// administrator provided a sticky ".Trash" (never a link), else "$top/.Trash-$uid".
std::optional<TrashFolder> volumeTrash(const QByteArray& top)
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray shared = base + "/.Trash";
    struct stat status {};
    if (::lstat(shared.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX)) {
        const QByteArray own = shared + '/' + uid;
        if (ensureTrashFolder(own))
            return TrashFolder{own, top};
    }
    const QByteArray own = base + "/.Trash-" + uid;
    if (ensureTrashFolder(own))
        return TrashFolder{own, top};
    return std::nullopt;
}

// Where each folder's files go, found once per folder: a batch of files from a few folders
// asks the file system for the Trash only a few times.
class TrashFolders {
public:
    std::expected<TrashFolder, TrashFailure> forFolder(const QByteArray& folder, dev_t device)
    {
        const QByteArray dataHome = QFile::encodeName(
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        const QByteArray key = dataHome + '\0' + folder;
        {
            std::lock_guard lock(m_mutex);
            if (const auto it = m_known.constFind(key); it != m_known.cend())
                return *it;
        }
        // When the home Trash cannot be made (its data folder missing), the file would have
        // nowhere to go: the data folder is made first, as any desktop application would have it.
        if (dataHome.isEmpty() || !QDir().mkpath(QFile::decodeName(dataHome)))
            return std::unexpected(
                TrashFailure(QStringLiteral("The Trash folder could not be made."),
                             TrashFailure::Reason::noTrash));
        std::optional<TrashFolder> trash;
        struct stat home {};
        if (::stat(dataHome.constData(), &home) == 0 && home.st_dev == device) {
            if (ensureTrashFolder(dataHome + "/Trash"))
                trash = TrashFolder{dataHome + "/Trash", {}};
        } else {
            char* real = ::realpath(folder.constData(), nullptr);
            if (real) {
                trash = volumeTrash(volumeTop(QByteArray(real), device));
                std::free(real);
            }
        }
        if (!trash)
            return noTrashFolder();
        std::lock_guard lock(m_mutex);
        m_known.insert(key, *trash);
        return *trash;
    }

    // Forgets what is known, when a Trash folder went away under a move.
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_known.clear();
    }

private:
    std::mutex m_mutex;
    QHash<QByteArray, TrashFolder> m_known;
};

TrashFolders& trashFolders()
{
    static TrashFolders folders;
    return folders;
}

QByteArray deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArray(text, qsizetype(length));
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The longest entry name the Trash can hold: the entry's record adds ".trashinfo" to its name,
// and both must fit the file system's limit on a name.
qsizetype longestEntryName(const TrashFolder& trash)
{
    constexpr qsizetype kRecordSuffix = sizeof(".trashinfo") - 1;
    qsizetype limit = NAME_MAX;
    for (const QByteArray& folder : {trash.path + "/files", trash.path + "/info"}) {
        const long max = ::pathconf(folder.constData(), _PC_NAME_MAX);
        if (max > 0)
            limit = std::min(limit, qsizetype(max));
    }
    return limit - kRecordSuffix;
}

// The name of an entry: the file's own name, with "-0001" and up after it when that is taken,
// shortened to what the Trash can hold. A name too long loses the end of its stem (never in the
// middle of a character), keeping its extension; its record keeps the whole original place.
QByteArray entryName(const QByteArray& name, int attempt, qsizetype longest)
{
    const QByteArray suffix =
        attempt == 0 ? QByteArray() : '-' + QByteArray::number(attempt).rightJustified(4, '0');
    const qsizetype room = longest - suffix.size();
    if (name.size() <= room)
        return name + suffix;
    constexpr qsizetype kLongestKeptExtension = 16;
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray extension =
        dot > 0 && name.size() - dot <= kLongestKeptExtension && name.size() - dot < room
            ? name.mid(dot)
            : QByteArray();
    qsizetype stem = std::max<qsizetype>(room - extension.size(), 0);
    // Back to the start of a character when the cut falls inside one.
    while (stem > 0 && (uchar(name[stem]) & 0xC0) == 0x80)
        --stem;
    return name.left(stem) + extension + suffix;
}

enum class Attempt { moved, nameTaken, trashGone };

// The record of an entry could not be made: a fault of the Trash, whatever the file allows.
std::unexpected<TrashFailure> entryFailure(int error)
{
    return std::unexpected(
        TrashFailure(QStringLiteral("The Trash entry could not be written: ") + systemText(error)));
}

// One try under one name: the entry's record is made first and exclusively, so that two moves
// never take one name, then the file is renamed in without replacing anything. A failed rename
// takes the record away again.
std::expected<Attempt, TrashFailure> tryMove(const QByteArray& original, const TrashFolder& trash,
                                             const QByteArray& name, const QByteArray& place)
{
    const QByteArray infoPath = trash.path + "/info/" + name + ".trashinfo";
    const int fd = ::open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return Attempt::nameTaken;
        if (errno == ENOENT)
            return Attempt::trashGone;
        return entryFailure(errno);
    }
    const QByteArray info = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(place, "/") +
                            "\nDeletionDate=" + deletionDate() + "\n";
    const bool written = writeAll(fd, info);
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(infoPath.constData());
        return entryFailure(error);
    }

    const QByteArray target = trash.path + "/files/" + name;
    int moved =
        ::renameat2(AT_FDCWD, original.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
        // A file system without the no-replace flag: the name is ours through its record, and
        // nothing lies under it in "files" (checked right before).
        struct stat status {};
        if (::lstat(target.constData(), &status) == 0) {
            ::unlink(infoPath.constData());
            return Attempt::nameTaken;
        }
        moved = ::rename(original.constData(), target.constData());
    }
    if (moved != 0) {
        const int error = errno;
        ::unlink(infoPath.constData());
        if (error == EEXIST)
            return Attempt::nameTaken; // an entry without its record
        if (error == EXDEV)
            return Attempt::trashGone; // a volume was mounted since its Trash was looked up
        return failure(QStringLiteral("The file could not be moved to the Trash"), error);
    }
    return Attempt::moved;
}

} // namespace

bool isInTrashFolder(const QString& trashedPath)
{
    const QStringList parts = QDir::cleanPath(trashedPath).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[parts.size() - 2] != u"files")
        return false;
    const QString& trash = parts[parts.size() - 3];
    const QString uid = QString::number(::getuid());
    if (trash == u"Trash" || trash == QStringLiteral(".Trash-") + uid)
        return true;
    return parts.size() >= 4 && trash == uid && parts[parts.size() - 4] == u".Trash";
}

TrashFailure::Reason TrashFailure::reasonOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Reason::noLongerExists;
    case EACCES:
    case EPERM:
        return Reason::noPermission;
    case EXDEV:
        return Reason::noTrash;
    default:
        return Reason::other;
    }
}

std::expected<QString, TrashFailure> moveToTrash(const QString& path)
{
    if (path.isEmpty())
        return std::unexpected(TrashFailure(QStringLiteral("No file was given.")));
    const QByteArray original =
        QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const qsizetype slash = original.lastIndexOf('/');
    const QByteArray name = original.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return std::unexpected(
            TrashFailure(QStringLiteral("This item cannot be moved to the Trash.")));
    const QByteArray folder = slash <= 0 ? QByteArray("/") : original.left(slash);

    // The entry itself (a link stays a link) and the device it lies on.
    struct stat status {};
    if (::lstat(original.constData(), &status) != 0)
        return failure(QStringLiteral("The file could not be moved to the Trash"), errno);

    bool trashGone = false;
    for (int round = 0; round < 2; ++round) {
        const auto trash = trashFolders().forFolder(folder, status.st_dev);
        if (!trash)
            return std::unexpected(trash.error());
        // The home Trash records absolute places, a volume's Trash places under its top folder.
        QByteArray place = original;
        if (!trash->top.isEmpty()) {
            char* real = ::realpath(folder.constData(), nullptr);
            if (!real)
                return failure(QStringLiteral("The file could not be moved to the Trash"), errno);
            place = QByteArray(real) + '/' + name;
            std::free(real);
            if (trash->top != "/" && place.startsWith(trash->top + '/'))
                place = place.mid(trash->top.size() + 1);
        }
        const qsizetype longest = longestEntryName(*trash);
        for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
            const QByteArray trashedName = entryName(name, attempt, longest);
            const auto outcome = tryMove(original, *trash, trashedName, place);
            if (!outcome)
                return std::unexpected(outcome.error());
            if (*outcome == Attempt::moved)
                return QFile::decodeName(trash->path + "/files/" + trashedName);
            trashGone = *outcome == Attempt::trashGone;
            if (trashGone)
                break;
        }
        // The Trash was emptied by removing its folders, or every name was taken: look again.
        trashFolders().forget();
    }
    if (trashGone)
        return noTrashFolder();
    return std::unexpected(
        TrashFailure(QStringLiteral("No free name was found in the Trash for this file.")));
}

} // namespace orvanta
