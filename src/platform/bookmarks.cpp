/*
 * Turns a path into a small blob and back, and tests whether a path is readable now. The blob
 * records the canonical path with its device and inode; resolving it compares them with what the
 * path names at that moment. Writing and reading must agree on field order and stream version.
 */
#include "platform/bookmarks.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanta {

namespace {

constexpr char kMagic[] = "ORVB";
constexpr quint16 kVersion = 1;

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino)};
}

} // namespace

std::optional<QByteArray> Bookmarks::bookmarkData(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Empty when the path does not exist. Symbolic links are resolved here, so the blob names the
    // target and not the link.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    const auto identity = identityOf(canonical);
    if (!identity)
        return std::nullopt;

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Pinned so that blobs keep the same layout under later Qt releases; resolve() sets the same
    // one.
    out.setVersion(QDataStream::Qt_6_4);
    out.writeRawData(kMagic, 4);
    out << kVersion << canonical << identity->device << identity->inode;
    return data;
}

std::optional<ResolvedBookmark> Bookmarks::resolve(const QByteArray& data)
{
    if (!data.startsWith(kMagic))
        return std::nullopt;
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    in.skipRawData(4);
    quint16 version = 0;
    QString path;
    FileIdentity recorded;
    in >> version >> path >> recorded.device >> recorded.inode;
    // Bytes left over after the last field reject the blob, just as missing ones do.
    if (in.status() != QDataStream::Ok || !in.atEnd() || version != kVersion)
        return std::nullopt;
    // A relative path would depend on the working directory, and a NUL would cut the name short in
    // stat().
    if (path.isEmpty() || !path.startsWith('/') || path.contains(QChar(0)))
        return std::nullopt;

    ResolvedBookmark resolved{path, false};
    // When the path cannot be examined, for instance because it is gone, the bookmark still
    // resolves and isStale stays false.
    if (const auto now = identityOf(path))
        resolved.isStale = now->device != recorded.device || now->inode != recorded.inode;
    return resolved;
}

bool Bookmarks::startAccessing(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return false;
    // A folder is usable when it can be listed and entered.
    const int mode = S_ISDIR(info.st_mode) ? (R_OK | X_OK) : R_OK;
    return ::access(native.constData(), mode) == 0;
}

void Bookmarks::stopAccessing(const QString&)
{
}

Bookmarks& Bookmarks::system()
{
    // Created on first use and shared by all callers.
    static Bookmarks instance;
    return instance;
}

} // namespace orvanta
