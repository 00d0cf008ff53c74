#include "sources/folder_enumerator.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

// Folder extensions of document packages: the folder is one item to the user, and its insides
// (previews, caches, originals of a photo library) are not separate photos.
const QSet<QString>& packageExtensions()
{
    static const QSet<QString> extensions{
        "app",           "bundle",    "framework",
        "plugin",        "kext",      "photoslibrary",
        "photolibrary",  "aplibrary", "migratedphotolibrary",
        "imovielibrary", "theater",   "fcpbundle",
        "rtfd",          "pages",     "numbers",
        "key",
    };
    return extensions;
}

FileInode inodeOf(const struct stat& info)
{
    return FileInode{static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
}

} // namespace

struct FolderEnumerator::Level {
    DIR* dir = nullptr;
    QString path;
    std::uint64_t device = 0;
    ~Level()
    {
        if (dir)
            ::closedir(dir);
    }
};

FolderEnumerator::FolderEnumerator(const QString& root, FolderFilter mayOpen, Links links)
    : m_mayOpen(std::move(mayOpen))
    , m_links(links)
{
    if (root.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    QString path = root;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    m_rootOpened = enter(fd, path);
}

FolderEnumerator::~FolderEnumerator()
{
    for (Level* level : m_stack)
        delete level;
}

bool FolderEnumerator::enter(int fd, const QString& path)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || m_visitedFolders.contains(inodeOf(info)) ||
        (m_mayOpen && !m_mayOpen(path))) {
        ::close(fd);
        return false;
    }
    m_visitedFolders.insert(inodeOf(info));
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    m_stack.push_back(new Level{dir, path, static_cast<std::uint64_t>(info.st_dev)});
    return true;
}

std::optional<FolderEnumerator::Entry> FolderEnumerator::next()
{
    while (!m_stack.empty()) {
        Level* level = m_stack.back();
        const dirent* entry = ::readdir(level->dir);
        if (!entry) { // the end, or a read error: either way this folder is done
            delete level;
            m_stack.pop_back();
            continue;
        }
        const char* name = entry->d_name;
        if (name[0] == '.') // hidden, "." and ".."
            continue;
        const QString path =
            level->path + (level->path == "/" ? "" : "/") + QFile::decodeName(name);
        const int parentFd = ::dirfd(level->dir);

        struct stat info {};
        if (entry->d_type == DT_REG) {
            // The common case needs no further call: a regular file is on its folder's device.
            return Entry{path, true,
                         FileInode{level->device, static_cast<std::uint64_t>(entry->d_ino)}};
        }
        if (m_links == Links::skip && entry->d_type == DT_LNK)
            continue;
        // Links are followed unless skipped; an entry that cannot be examined (a dangling
        // link) is skipped.
        const int statFlags = m_links == Links::skip ? AT_SYMLINK_NOFOLLOW : 0;
        if (::fstatat(parentFd, name, &info, statFlags) != 0 || S_ISLNK(info.st_mode))
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (FolderEnumerator::isPackageName(QFile::decodeName(name)))
                continue;
            const int noFollow = m_links == Links::skip ? O_NOFOLLOW : 0;
            const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
            if (fd >= 0)
                enter(fd, path); // an unreadable or already visited folder contributes nothing
            continue;
        }
        return Entry{path, S_ISREG(info.st_mode), inodeOf(info)};
    }
    return std::nullopt;
}

bool FolderEnumerator::isPackageName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 && packageExtensions().contains(name.mid(dot + 1).toLower());
}

} // namespace orvanta
