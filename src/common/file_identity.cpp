/*
 * Resolves a path or URL to a canonical path and, when the file can be examined, its device and
 * inode. FileIdentity::of does the full work for one file. FileIdentityReader::of joins the file
 * name to a folder path kept in m_canonicalFolders, and falls back to FileIdentity::of when the
 * spelling, a link or an unresolved folder rules that out.
 */
#include "common/file_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace orvanta {

FileIdentity FileIdentity::of(const QString& localPath)
{
    FileIdentity identity;
    if (localPath.isEmpty())
        return identity;
    const QFileInfo info(localPath);
    identity.path = info.canonicalFilePath();
    if (identity.path.isEmpty())
        identity.path = QDir::cleanPath(info.absoluteFilePath());

    struct stat status {};
    // stat follows links, so the inode is the target's. If it fails, inode stays empty and only
    // the path can match.
    if (::stat(QFile::encodeName(identity.path).constData(), &status) == 0)
        identity.inode = FileInode{static_cast<std::uint64_t>(status.st_dev),
                                   static_cast<std::uint64_t>(status.st_ino)};
    return identity;
}

FileIdentity FileIdentity::of(const QUrl& url)
{
    if (url.isLocalFile())
        return of(url.toLocalFile());
    FileIdentity identity;
    identity.path = url.toString();
    return identity;
}

FileIdentity FileIdentityReader::of(const QString& localPath)
{
    // Only a plain absolute spelling takes the short road: "." and ".." are resolved after the
    // links before them, which joining to a canonical folder would not do.
    const qsizetype slash = localPath.lastIndexOf(u'/');
    if (!localPath.startsWith(u'/') || slash == localPath.size() - 1 ||
        QDir::cleanPath(localPath) != localPath)
        return FileIdentity::of(localPath);
    const QString name = localPath.mid(slash + 1);
    if (name == u"." || name == u"..")
        return FileIdentity::of(localPath);

    struct stat status {};
    // lstat examines the last component itself: a link needs its target's path and inode, so it
    // takes the full route, as does a file that cannot be examined.
    if (::lstat(QFile::encodeName(localPath).constData(), &status) != 0 || S_ISLNK(status.st_mode))
        return FileIdentity::of(localPath);

    const QString folder = slash == 0 ? QStringLiteral("/") : localPath.left(slash);
    auto known = m_canonicalFolders.constFind(folder);
    // An empty result is stored too, so an unresolvable folder is looked up once.
    if (known == m_canonicalFolders.cend())
        known = m_canonicalFolders.insert(folder, QFileInfo(folder).canonicalFilePath());
    if (known->isEmpty())
        return FileIdentity::of(localPath);

    FileIdentity identity;
    // Joining to the root in the usual way would give "//name".
    identity.path = *known == u"/" ? u'/' + name : *known + u'/' + name;
    identity.inode = FileInode{static_cast<std::uint64_t>(status.st_dev),
                               static_cast<std::uint64_t>(status.st_ino)};
    return identity;
}

FileIdentity FileIdentityReader::of(const QUrl& url)
{
    return url.isLocalFile() ? of(url.toLocalFile()) : FileIdentity::of(url);
}

} // namespace orvanta
