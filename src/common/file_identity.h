#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanta {

// The device and inode of a file: the same for every path that reaches it (symlinks, bind
// mounts, hard links).
struct FileInode {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileInode&, const FileInode&) = default;
};

inline size_t qHash(const FileInode& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.device, key.inode);
}

// What makes two spellings of a path one file: the canonical path (symlinks resolved, "/./",
// ".." and percent forms undone) and, while the file exists, its device and inode.
struct FileIdentity {
    // Canonical when the file exists, else the cleaned absolute path; empty for an empty path.
    QString path;
    std::optional<FileInode> inode;

    static FileIdentity of(const QString& localPath);
    // A local file URL; for any other URL the path is the URL's text and there is no inode.
    static FileIdentity of(const QUrl& url);

    // One file when either the canonical paths or the inodes agree.
    bool sameFile(const FileIdentity& other) const
    {
        return path == other.path || (inode && other.inode && *inode == *other.inode);
    }
};

// Takes the identities of many files that share a few folders, each the same as
// FileIdentity::of gives: a folder's canonical path is worked out once, after which a file that
// is not a link costs one lstat instead of resolving every component of its path. One reader
// per thread.
class FileIdentityReader {
public:
    FileIdentity of(const QString& localPath);
    FileIdentity of(const QUrl& url);

private:
    QHash<QString, QString> m_canonicalFolders; // folder as spelled → canonical ("" unknown)
};

} // namespace orvanta
