/*
 * Wraps the system's file calls so that a failure comes back as a FileError holding the errno
 * value instead of being thrown. Descriptors travel in FileHandle, which closes them on every way
 * out, early error returns included. A copy is built from openForReading, createNew, copyData and
 * copyAttributes, with syncFile and syncFolder to make it last. A journal stays locked while its
 * handle is open, and journalHeld tests that lock from outside.
 */
#include "organizer/file_ops.h"

#include "common/atomic_file.h"
#include "platform/trash.h"

#include <QFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

// Callers take constData() from the temporary within the same call expression, which keeps the
// bytes alive just long enough.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Must run straight after the failing call, before anything else can change errno.
std::unexpected<FileError> lastError()
{
    return std::unexpected(FileError::fromErrno(errno));
}

// For calls that return 0 on success; the call is made as the argument, so errno is still its own
// here.
FileResult<> done(int result)
{
    if (result != 0)
        return lastError();
    return {};
}

ItemStatus statusOf(const struct stat& st)
{
    ItemStatus s;
    // The type tests exclude each other; a pipe, socket or device matches none and keeps the
    // default kind.
    if (S_ISREG(st.st_mode))
        s.kind = ItemStatus::Kind::regular;
    else if (S_ISDIR(st.st_mode))
        s.kind = ItemStatus::Kind::folder;
    else if (S_ISLNK(st.st_mode))
        s.kind = ItemStatus::Kind::link;
    s.size = std::int64_t(st.st_size);
    // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes 0644.
    s.mode = unsigned(st.st_mode & 07777);
    s.owner = std::uint32_t(st.st_uid);
    s.group = std::uint32_t(st.st_gid);
    s.device = std::uint64_t(st.st_dev);
    s.inode = std::uint64_t(st.st_ino);
    s.accessed = st.st_atim;
    s.modified = st.st_mtim;
    return s;
}

// One write may take fewer bytes than offered, so the rest is offered again: if 4096 of 65536 are
// taken, 61440 remain. After an error, what was already written stays in the file.
FileResult<> writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal arrived before any byte was written, so the same piece is tried again.
            if (errno == EINTR)
                continue;
            return lastError();
        }
        data += n;
        size -= std::size_t(n);
    }
    return {};
}

constexpr std::size_t kBufferSize = std::size_t(64) << 10;

// Left uninitialised: it is always written before it is read.
std::unique_ptr<char[]> readBuffer()
{
    return std::make_unique_for_overwrite<char[]>(kBufferSize);
}

// Data copied by the kernel where it can; false when this pair of files needs read and write.
FileResult<bool> copyInKernel(int from, int to)
{
    // Falling back is allowed only while nothing has been copied. The same error codes after a
    // successful piece are reported as a failure.
    bool first = true;
    for (;;) {
        // Null offsets make the kernel use and advance both files' own positions, so each round
        // goes on where the last ended, up to 1 GiB at a time. Zero means the source is at its
        // end.
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (first && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                          errno == EOPNOTSUPP || errno == EBADF))
                return false;
            return lastError();
        }
        first = false;
    }
}

} // namespace

QString FileError::message() const
{
    if (!detail.isEmpty())
        return detail;
    return QString::fromLocal8Bit(std::strerror(code));
}

bool FileError::isDiskFull() const
{
    // A used-up quota counts as a full disk too.
    return code == ENOSPC || code == EDQUOT;
}

QDateTime ItemStatus::modifiedDate() const
{
    // Nanoseconds are cut to whole milliseconds: 10 s and 1,999,999 ns give 10001. Before 1970 the
    // seconds are negative while the nanoseconds still add, so -1 s and 500,000,000 ns give -500.
    return QDateTime::fromMSecsSinceEpoch(
        qint64(modified.tv_sec) * 1000 + modified.tv_nsec / 1'000'000, Qt::UTC);
}

FileHandle::~FileHandle()
{
    // A descriptor below 0 means the handle owns nothing. An error from close is not reported, so
    // a writer that must know its data arrived calls syncFile first.
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so the descriptor is closed by one owner only.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test, moving a handle onto itself would leave it holding a closed descriptor.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileResult<ItemStatus> FileOps::status(const QString& path)
{
    struct stat st {};
    // lstat describes a link itself, so a link whose target is gone still has a status;
    // followedStatus fails for it.
    if (::lstat(native(path).constData(), &st) != 0)
        return lastError();
    return statusOf(st);
}

FileResult<ItemStatus> FileOps::followedStatus(const QString& path)
{
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0)
        return lastError();
    return statusOf(st);
}

FileResult<> FileOps::makeFolder(const QString& path)
{
    // The umask narrows 0777. Parents are not created, and a path already taken is an error.
    return done(::mkdir(native(path).constData(), 0777));
}

FileResult<> FileOps::removeFolder(const QString& path)
{
    return done(::rmdir(native(path).constData()));
}

FileResult<> FileOps::removeFile(const QString& path)
{
    // unlink takes away the name; for a link that is the link, not its target.
    return done(::unlink(native(path).constData()));
}

FileResult<> FileOps::renameNoReplace(const QString& from, const QString& to)
{
    // The kernel checks the target name and renames in one step, so a file that appears there
    // meanwhile is not overwritten but gives EEXIST. Between file systems the call fails with
    // EXDEV, and nothing is copied instead.
    return done(::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(),
                            RENAME_NOREPLACE));
}

FileResult<> FileOps::hardLink(const QString& existing, const QString& to)
{
    // With flags 0 a symbolic link is linked as itself, not followed. An existing target name is
    // an error.
    return done(
        ::linkat(AT_FDCWD, native(existing).constData(), AT_FDCWD, native(to).constData(), 0));
}

FileResult<QStringList> FileOps::listFolder(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // close may change errno, so it is saved first. Once fdopendir has succeeded the stream
        // owns the descriptor, and closedir closes it.
        const int error = errno;
        ::close(fd);
        return std::unexpected(FileError::fromErrno(error));
    }
    QStringList names;
    // readdir returns null both at the end and on failure; only errno tells them apart. It is
    // cleared before each call because the work on a name may set it.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
        errno = 0;
    }
    // Taken before closedir can overwrite it. A failure part way discards the names gathered so
    // far.
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        return std::unexpected(FileError::fromErrno(error));
    return names;
}

FileResult<FileHandle> FileOps::openForReading(const QString& path)
{
    // O_NOFOLLOW refuses a link as the last path component; links in the folders above are still
    // followed.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return lastError();
    FileHandle handle(fd);
    struct stat st {};
    // Asks the open descriptor, not the path, so the check holds for the very file that will be
    // read.
    if (::fstat(fd, &st) != 0)
        return lastError();
    if (!S_ISREG(st.st_mode))
        return std::unexpected(FileError::fromErrno(EINVAL));
    return handle;
}

FileResult<FileHandle> FileOps::createNew(const QString& path)
{
    // O_EXCL makes an existing name an error, so nothing is overwritten. The file is for its owner
    // alone until its mode is changed, as copyAttributes does.
    const int fd = ::open(native(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return lastError();
    return FileHandle(fd);
}

FileResult<std::optional<Sha256::Digest>> FileOps::copyData(FileHandle& from, FileHandle& to,
                                                            bool hash)
{
    // A digest needs the bytes to pass through this process, so the kernel copy is tried only
    // without one. When it declines, nothing has been copied and the loop below starts from the
    // same positions.
    if (!hash) {
        auto inKernel = copyInKernel(from.fd(), to.fd());
        if (!inKernel)
            return std::unexpected(inKernel.error());
        if (*inKernel)
            return std::optional<Sha256::Digest>();
    }
    Sha256 digest;
    const auto buffer = readBuffer();
    for (;;) {
        const ssize_t n = ::read(from.fd(), buffer.get(), kBufferSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (n == 0)
            break;
        if (hash)
            digest.update(buffer.get(), std::size_t(n));
        if (auto written = writeAll(to.fd(), buffer.get(), std::size_t(n)); !written)
            return std::unexpected(written.error());
    }
    if (!hash)
        return std::optional<Sha256::Digest>();
    // By now the data is already written; a failed digest reports an error but leaves the target
    // as it is.
    auto result = digest.finish();
    if (!result)
        return std::unexpected(
            FileError::withDetail(EIO, QStringLiteral("The file could not be checked.")));
    return result;
}

FileResult<> FileOps::copyAttributes(const ItemStatus& source, FileHandle& to)
{
    // Belongs after the data is copied, since a later write would set a new modification time.
    // Owner and group are not carried over.
    if (::fchmod(to.fd(), mode_t(source.mode)) != 0)
        return lastError();
    // futimens expects the access time first and the modification time second.
    const timespec times[2] = {source.accessed, source.modified};
    return done(::futimens(to.fd(), times));
}

FileResult<> FileOps::setFolderAttributes(const QString& path, unsigned mode,
                                          std::optional<std::uint32_t> owner,
                                          std::optional<std::uint32_t> group)
{
    // Through an open handle, so that a link put in the folder's place is never followed.
    const int fd =
        ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    FileHandle handle(fd);
    // Ownership goes before the mode, because changing the owner can clear the set-ID bits that
    // fchmod then sets.
    if (owner || group) {
        // An ID of -1 tells fchown to leave that one unchanged.
        const uid_t uid = owner ? uid_t(*owner) : uid_t(-1);
        const gid_t gid = group ? gid_t(*group) : gid_t(-1);
        // A user without the right to change owners gets EPERM; that is passed over and the mode
        // is still set.
        if (::fchown(fd, uid, gid) != 0 && errno != EPERM)
            return lastError();
    }
    return done(::fchmod(fd, mode_t(mode & 07777)));
}

FileResult<> FileOps::syncFile(FileHandle& file)
{
    return done(::fsync(file.fd()));
}

FileResult<> FileOps::syncFolder(const QString& path)
{
    // A file's own sync need not save its name; syncing the folder makes entries created, renamed
    // or removed in it durable. Opening it for reading is enough.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    FileHandle handle(fd);
    return done(::fsync(fd));
}

FileResult<Sha256::Digest> FileOps::hashFile(const QString& path)
{
    // Links and anything but regular files are refused here with openForReading's error. An empty
    // file passes and gives the digest of no bytes.
    auto file = openForReading(path);
    if (!file)
        return std::unexpected(file.error());
    Sha256 digest;
    const auto buffer = readBuffer();
    for (;;) {
        const ssize_t n = ::read(file->fd(), buffer.get(), kBufferSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (n == 0)
            break;
        digest.update(buffer.get(), std::size_t(n));
    }
    auto result = digest.finish();
    if (!result)
        return std::unexpected(
            FileError::withDetail(EIO, QStringLiteral("The file could not be checked.")));
    return *result;
}

FileResult<std::optional<QString>> FileOps::moveToTrash(const QString& path)
{
    // The namespace must be spelled out: inside the class the bare name finds this method first.
    // The same holds for the two wrappers below.
    auto inTrash = orvanta::moveToTrash(path);
    if (!inTrash)
        return std::unexpected(FileError::withDetail(
            EIO, QStringLiteral("The file could not be moved to the Trash. ") +
                     inTrash.error().message));
    return std::optional<QString>(*inTrash);
}

FileResult<> FileOps::writeFileAtomically(const QString& path, const QByteArray& data)
{
    auto written = orvanta::writeFileAtomically(path, data);
    if (written)
        return {};
    // The writer reports the system's text; a full disk must stay recognisable as such.
    const bool full = written.error() == QString::fromLocal8Bit(std::strerror(ENOSPC));
    return std::unexpected(FileError::withDetail(full ? ENOSPC : EIO, written.error()));
}

FileResult<QByteArray> FileOps::readRegularFile(const QString& path, std::int64_t maxBytes)
{
    auto read = orvanta::readRegularFile(path, maxBytes);
    if (read)
        return std::move(*read);
    // A missing file stays recognisable as ENOENT; each other kind of failure becomes EIO with the
    // reader's text.
    const int code = read.error().kind == FileReadError::Kind::notFound ? ENOENT : EIO;
    return std::unexpected(FileError::withDetail(code, read.error().message));
}

FileResult<> FileOps::appendToFile(const QString& path, const QByteArray& data)
{
    // The file is created when absent, and O_APPEND puts each write at the current end. Nothing is
    // synced before the handle closes.
    const int fd = ::open(native(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return lastError();
    FileHandle handle(fd);
    return writeAll(fd, data.constData(), std::size_t(data.size()));
}

FileResult<FileHandle> FileOps::openJournal(const QString& path)
{
    // Without O_TRUNC an existing journal keeps its contents. If another holder has the lock,
    // LOCK_NB makes the call fail at once instead of waiting.
    const int fd = ::open(native(path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return lastError();
    FileHandle handle(fd);
    // The lock lives as long as this open file: a crashed run leaves its journal unlocked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return lastError();
    return handle;
}

bool FileOps::journalHeld(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A journal that is absent or cannot be opened counts as not held, and so does a lock error
    // other than EWOULDBLOCK.
    if (fd < 0)
        return false;
    FileHandle handle(fd);
    // A shared lock conflicts with the run's exclusive one and is let go with the handle.
    return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

FileResult<> FileOps::append(FileHandle& file, const QByteArray& data)
{
    // Writes at the handle's position; it lands at the end of the file when the handle was opened
    // with O_APPEND, as openJournal does.
    return writeAll(file.fd(), data.constData(), std::size_t(data.size()));
}

QString FileOps::volumeOf(const QString& path)
{
    const QStorageInfo storage(path);
    // An empty text means the volume could not be determined.
    return storage.isValid() ? storage.rootPath() : QString();
}

std::shared_ptr<FileOps> FileOps::system()
{
    // Built on the first call, which the language makes safe between threads, and shared by later
    // callers.
    static const std::shared_ptr<FileOps> ops = std::make_shared<FileOps>();
    return ops;
}

} // namespace orvanta
