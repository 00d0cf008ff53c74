/*
 * Deletes and measures folder trees through open directory descriptors. The public functions start
 * from a path, and the recursive helpers then address each entry by name relative to its parent's
 * descriptor, examining links themselves and not their targets. They carry the device number of
 * the starting folder to recognise a mount point further down. A failure does not end the walk
 * over the remaining entries: removeTree reports it in its result, while the other two functions
 * pass over it.
 */
#include "sources/cache_folder.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace orvanta::cacheFolder {

namespace {

// Opens a folder below `parent` (or an absolute path when parent is AT_FDCWD) without following
// a link at its last component.
int openFolder(int parent, const char* name)
{
    // Should a folder be replaced by a link after it was examined, this open fails instead of
    // following it.
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in an open folder, "." and ".." left out. Takes ownership of `fd`.
std::vector<std::string> listNames(int fd)
{
    // All names are collected before the caller deletes anything, because changing a folder while
    // readdir walks it leaves open which entries still appear.
    std::vector<std::string> names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        // This looks like an empty folder to the caller, but removing a folder that still has
        // entries fails, so a deletion still reports it.
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes the contents of the open folder `fd` (on device `device`), then nothing else.
bool removeContents(int fd, dev_t device)
{
    bool ok = true;
    // listNames closes what it is given, and `fd` is still needed for the calls below. The
    // duplicate shares its read position, so a second listing through `fd` would begin at the end.
    const int listFd = ::dup(fd);
    if (listFd < 0)
        return false;
    for (const std::string& name : listNames(listFd)) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            // The call stands before `&& ok` so that it runs even after an earlier failure.
            ok = ::unlinkat(fd, name.c_str(), 0) == 0 && ok;
            continue;
        }
        if (info.st_dev != device) { // a mount point inside the cache: leave it alone
            ok = false;
            continue;
        }
        const int child = openFolder(fd, name.c_str());
        if (child < 0) {
            ok = false;
            continue;
        }
        ok = removeContents(child, device) && ok;
        ::close(child);
        // A folder can be removed only once it is empty, hence after the recursion.
        ok = ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 && ok;
    }
    return ok;
}

bool removeEntry(int parent, const char* name)
{
    struct stat info {};
    // An entry that is already gone counts as removed.
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name, 0) == 0;
    const int fd = openFolder(parent, name);
    if (fd < 0)
        return false;
    bool ok = removeContents(fd, info.st_dev);
    ::close(fd);
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

void removeMatchingIn(int fd, dev_t device, const std::function<bool(const QString&)>& matches)
{
    const int listFd = ::dup(fd);
    if (listFd < 0)
        return;
    for (const std::string& name : listNames(listFd)) {
        // The name is tested before the type, so a matching folder is removed whole and not
        // searched.
        if (matches(QFile::decodeName(name.c_str()))) {
            removeEntry(fd, name.c_str());
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_dev != device)
            continue;
        const int child = openFolder(fd, name.c_str());
        if (child < 0)
            continue;
        removeMatchingIn(child, device, matches);
        ::close(child);
    }
}

std::int64_t sizeIn(int fd, dev_t device)
{
    std::int64_t total = 0;
    const int listFd = ::dup(fd);
    if (listFd < 0)
        return 0;
    for (const std::string& name : listNames(listFd)) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode)) {
            // This is the file's length, not the disk space it occupies, and a file with two hard
            // links in the tree counts twice.
            total += info.st_size;
        } else if (S_ISDIR(info.st_mode) && info.st_dev == device) {
            const int child = openFolder(fd, name.c_str());
            if (child < 0)
                continue;
            total += sizeIn(child, device);
            ::close(child);
        }
    }
    return total;
}

} // namespace

bool removeTree(const QString& path)
{
    // An empty path would fail with ENOENT below and be taken for a successful removal.
    if (path.isEmpty())
        return false;
    return removeEntry(AT_FDCWD, QFile::encodeName(path).constData());
}

void removeMatching(const QString& folder, const std::function<bool(const QString&)>& matches)
{
    // The folder itself is never tested against `matches`; if it is a link, the open fails and
    // nothing is removed.
    const int fd = openFolder(AT_FDCWD, QFile::encodeName(folder).constData());
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0)
        removeMatchingIn(fd, info.st_dev, matches);
    ::close(fd);
}

std::int64_t totalFileSize(const QString& folder)
{
    const int fd = openFolder(AT_FDCWD, QFile::encodeName(folder).constData());
    if (fd < 0)
        return 0;
    struct stat info {};
    // Without the device number the walk could not recognise other file systems, so a failed fstat
    // yields 0.
    const std::int64_t total = ::fstat(fd, &info) == 0 ? sizeIn(fd, info.st_dev) : 0;
    ::close(fd);
    return total;
}

} // namespace orvanta::cacheFolder
