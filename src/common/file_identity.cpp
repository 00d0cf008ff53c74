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

} // namespace orvanta
