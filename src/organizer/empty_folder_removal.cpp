// OrganizationEngine::deleteEmptyFolders: emptied folders below a source folder removed,
// deepest first.

#include "organizer/organization_engine.h"
#include "sources/folder_enumerator.h"

#include <QDir>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

const QString kDesktopStore = u".DS_Store"_s;

} // namespace

// Orders deeper paths first by counting the pieces between slashes: "/a/b/c" has 4, "/a/b" has 3.
// Paths of equal depth compare as equivalent, which a sort needs.
bool OrganizationEngine::compareByPathDepth(const QUrl& a, const QUrl& b)
{
    return a.path().split(u'/').size() > b.path().split(u'/').size();
}

int OrganizationEngine::deleteEmptyFolders(const QUrl& folder) const
{
    return int(removeEmptyFolders(folder).size());
}

// Works in three steps: collect the folders below the root, order them by depth, then try each
// one. The root itself is never put in the list, so it stays even when it ends up empty.
QList<RemovedFolder> OrganizationEngine::removeEmptyFolders(const QUrl& folder) const
{
    FileOps& ops = *m_fileOps;
    const QString root = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    if (root.isEmpty())
        return {};
    auto rootStatus = ops.followedStatus(root);
    if (!rootStatus || !rootStatus->isFolder())
        return {};

    // The whole walk first: real folders only, never hidden ones, links or packages.
    struct Found {
        QString path;
        ItemStatus status;
    };
    std::vector<Found> folders;
    std::vector<QString> pending{root};
    while (!pending.empty()) {
        const QString current = std::move(pending.back());
        pending.pop_back();
        auto names = ops.listFolder(current);
        // A folder that cannot be listed has already been collected, but nothing below it is
        // visited.
        if (!names)
            continue;
        for (const QString& name : std::as_const(*names)) {
            if (name.startsWith(u'.') || FolderEnumerator::isPackageName(name))
                continue;
            const QString path = current + u'/' + name;
            auto status = ops.status(path);
            // The device must match the root's, so the walk does not cross into another mounted
            // volume.
            if (!status || !status->isFolder() || status->device != rootStatus->device)
                continue;
            folders.push_back({path, *status});
            pending.push_back(path);
        }
    }
    // Children go before their parents, so a parent holding nothing but removed folders is already
    // empty at its turn. Each level adds exactly one slash, which makes the slash count the depth.
    std::stable_sort(folders.begin(), folders.end(), [](const Found& a, const Found& b) {
        return a.path.count(u'/') > b.path.count(u'/');
    });

    QList<RemovedFolder> removed;
    for (const auto& [path, status] : folders) {
        // Every entry counts, hidden ones too: only ".DS_Store" files do not keep a folder.
        auto names = ops.listFolder(path);
        if (!names)
            continue;
        bool onlyStores = true;
        for (const QString& name : std::as_const(*names)) {
            auto entry = ops.status(path + u'/' + name);
            // The name alone is not enough: a folder called ".DS_Store", or an entry whose status
            // cannot be read, also keeps its parent. A folder with no entries skips this loop and
            // counts as empty.
            if (name != kDesktopStore || !entry || !entry->isRegular()) {
                onlyStores = false;
                break;
            }
        }
        if (!onlyStores)
            continue;
        // Results are ignored because a file that could not be removed makes the folder removal
        // below fail, and the folder is then not reported.
        for (const QString& name : std::as_const(*names))
            (void)ops.removeFile(path + u'/' + name);
        // rmdir: a folder that gained an entry meanwhile stays, with it.
        if (ops.removeFolder(path))
            removed.append({QUrl::fromLocalFile(path), status.mode, status.owner, status.group});
    }
    return removed;
}

} // namespace orvanta
