#pragma once

#include "platform/sha256.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <ctime>
#include <expected>
#include <memory>
#include <optional>

namespace orvanta {

// Why a file operation failed: the system's error number and, where the number alone says too
// little, a sentence of our own.
struct FileError {
    int code = 0;
    QString detail;

    static FileError fromErrno(int code) { return {code, {}}; }
    static FileError withDetail(int code, QString detail) { return {code, std::move(detail)}; }

    // The text shown and logged: the sentence, else the system's description of the number.
    QString message() const;
    // The destination (or the folder of our own files) has no room left.
    bool isDiskFull() const;
};

template <class T = void>
using FileResult = std::expected<T, FileError>;

// What lstat tells of one item.
struct ItemStatus {
    enum class Kind { regular, folder, link, other };

    Kind kind = Kind::other;
    std::int64_t size = 0;
    unsigned mode = 0; // permission bits
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    timespec accessed{};
    timespec modified{};

    bool isRegular() const { return kind == Kind::regular; }
    bool isFolder() const { return kind == Kind::folder; }
    // The modification time to the millisecond, as the scan records it.
    QDateTime modifiedDate() const;
    bool sameItem(const ItemStatus& other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// An open file; closed when the handle goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Every change the organiser makes on disk, and every look it takes before one, goes through
// here: the user's files (transfers, folders, the Trash) and its own (journals, manifests,
// the log). Each operation does one thing and reports the system's error; none replaces an
// existing item. The operations are virtual so that tests can fail or interrupt any one of
// them (tests run as root, where permissions cannot be taken away).
class FileOps {
public:
    virtual ~FileOps() = default;

    // The item itself; a link is reported as a link. ENOENT when nothing is there.
    virtual FileResult<ItemStatus> status(const QString& path);
    // The item a path leads to, links followed: for the folders the user chose.
    virtual FileResult<ItemStatus> followedStatus(const QString& path);
    // One folder level; EEXIST when anything is there.
    virtual FileResult<> makeFolder(const QString& path);
    // An empty folder only (rmdir).
    virtual FileResult<> removeFolder(const QString& path);
    // One name of a file (unlink); never a folder.
    virtual FileResult<> removeFile(const QString& path);
    // Renames within one file system, failing with EEXIST when `to` exists; EXDEV across file
    // systems, EINVAL where the file system cannot rename without replacing.
    virtual FileResult<> renameNoReplace(const QString& from, const QString& to);
    // A second name for a file; EEXIST when `to` exists.
    virtual FileResult<> hardLink(const QString& existing, const QString& to);
    // Every name in a folder, hidden ones included, without "." and "..".
    virtual FileResult<QStringList> listFolder(const QString& path);

    // A regular file for reading; a link is refused (ELOOP).
    virtual FileResult<FileHandle> openForReading(const QString& path);
    // A new file, private to the user until its attributes are set; EEXIST when anything is
    // at the path.
    virtual FileResult<FileHandle> createNew(const QString& path);
    // All of `from` appended to `to`; with `hash`, the SHA-256 of the bytes read.
    virtual FileResult<std::optional<Sha256::Digest>> copyData(FileHandle& from, FileHandle& to,
                                                               bool hash);
    // Gives `to` the permission bits and the access and modification times of `source`.
    virtual FileResult<> copyAttributes(const ItemStatus& source, FileHandle& to);
    // Gives the folder at `path` (never a link) an owner and group, where the system permits
    // it (a refusal is no error), and then the permission bits `mode`.
    virtual FileResult<> setFolderAttributes(const QString& path, unsigned mode,
                                             std::optional<std::uint32_t> owner,
                                             std::optional<std::uint32_t> group);
    virtual FileResult<> syncFile(FileHandle& file);
    virtual FileResult<> syncFolder(const QString& path);
    // SHA-256 of the file's bytes.
    virtual FileResult<Sha256::Digest> hashFile(const QString& path);

    // Moves an item to the user's Trash; its place there, when known.
    virtual FileResult<std::optional<QString>> moveToTrash(const QString& path);

    // Our own files: a whole file replaced atomically, a whole regular file read, a line
    // appended to a log.
    virtual FileResult<> writeFileAtomically(const QString& path, const QByteArray& data);
    virtual FileResult<QByteArray> readRegularFile(const QString& path, std::int64_t maxBytes);
    virtual FileResult<> appendToFile(const QString& path, const QByteArray& data);

    // A journal opened for appending (created when missing) and locked for this handle alone;
    // EWOULDBLOCK while another run holds it.
    virtual FileResult<FileHandle> openJournal(const QString& path);
    // Whether a run holds the journal at `path` locked now; false when there is none. Neither
    // creates nor takes it.
    virtual bool journalHeld(const QString& path);
    // All of `data` written at the end of the file.
    virtual FileResult<> append(FileHandle& file, const QByteArray& data);

    // The mount point of the volume that holds `path`; empty when unknown.
    virtual QString volumeOf(const QString& path);

    // The real file system.
    static std::shared_ptr<FileOps> system();
};

} // namespace orvanta
