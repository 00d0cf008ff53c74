#pragma once

#include "common/file_identity.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta {

// Walks a folder and its subfolders depth first, in the file system's order. Hidden files and
// folders (names starting with ".") are not visited, packages (folders that stand for one
// document, such as "Photos.photoslibrary") are not entered, and linked folders are followed
// but never twice into the same folder, so a link loop ends. Told to skip links, it reports
// and enters only what lies in the tree itself.
class FolderEnumerator {
public:
    enum class Links { follow, skip };

    struct Entry {
        QString path;               // under the root folder, as reached
        bool isRegularFile = false; // after following a link
        FileInode inode;            // of the file itself (links followed)
    };
    // Decides which folders may be opened; tests use it to make a folder unreadable.
    using FolderFilter = std::function<bool(const QString& path)>;

    explicit FolderEnumerator(const QString& root, FolderFilter mayOpen = {},
                              Links links = Links::follow);
    ~FolderEnumerator();
    FolderEnumerator(const FolderEnumerator&) = delete;
    FolderEnumerator& operator=(const FolderEnumerator&) = delete;

    // False when the root cannot be opened as a folder.
    bool isValid() const { return m_rootOpened; }
    // The next entry (files and the kinds that are neither file nor folder; folders are entered,
    // not reported); nothing at the end. Entries that cannot be examined are skipped.
    std::optional<Entry> next();

    static bool isPackageName(const QString& name);

private:
    struct Level;
    bool enter(int fd, const QString& path);

    std::vector<Level*> m_stack;
    QSet<FileInode> m_visitedFolders;
    FolderFilter m_mayOpen;
    Links m_links = Links::follow;
    bool m_rootOpened = false;
};

} // namespace orvanta
