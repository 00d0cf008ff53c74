/*
 * Checks and creates folders below one root without passing through links. relativeOf turns an
 * absolute path into the relative form that isFolder and ensure take. Both of these validate that
 * form, check the root and then walk down one component at a time, looking at each on disk. A path
 * that passes goes into the shared m_verified, and later calls for it return without touching the
 * disk.
 */
#include "organizer/folder_guard.h"

#include <QDir>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace orvanta {

// The root is cleaned because relativeOf compares it as text with cleaned paths.
FolderGuard::FolderGuard(FileOps& ops, QString root, std::optional<std::uint64_t> device,
                         std::optional<QString> volume)
    : m_ops(ops)
    , m_root(QDir::cleanPath(root))
    , m_device(device)
    , m_volume(std::move(volume))
{
}

bool FolderGuard::isPlainRelativePath(const QString& relative)
{
    // Empty stands for the root itself. Otherwise "/a", "a/" and "a//b" fail through their empty
    // components, and "../x" fails because it would lead out of the root.
    if (relative.isEmpty())
        return true;
    for (const QString& component : relative.split(u'/'))
        if (component.isEmpty() || component == u"."_s || component == u".."_s)
            return false;
    return true;
}

std::optional<QString> FolderGuard::relativeOf(const QString& path) const
{
    if (m_root.isEmpty() || !path.startsWith(u'/'))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    if (clean == m_root)
        return QString();
    // The closing slash keeps "/data/photos2" from counting as inside "/data/photos"; the root "/"
    // already ends in one.
    const QString prefix = m_root == u"/"_s ? m_root : m_root + u'/';
    if (!clean.startsWith(prefix))
        return std::nullopt;
    const QString relative = clean.mid(prefix.size());
    if (!isPlainRelativePath(relative))
        return std::nullopt;
    return relative;
}

FileResult<> FolderGuard::checkRoot()
{
    // Links are followed here only: the root may be a link, the folders below it may not.
    auto root = m_ops.followedStatus(m_root);
    const bool present = root && root->isFolder() && (!m_device || root->device == *m_device);
    // The volume is looked up until it has matched once, whereas presence and device are checked
    // on every call. A mismatch leaves the flag unset, so the next call asks again.
    if (present && m_volume && !m_volumeChecked) {
        if (m_ops.volumeOf(m_root) != *m_volume)
            return std::unexpected(FileError::withDetail(
                ENODEV, u"The folder “%1” is not on the volume it was on."_s.arg(m_root)));
        m_volumeChecked = true;
    }
    if (!present)
        return std::unexpected(
            FileError::withDetail(ENOENT, u"The folder “%1” is not available."_s.arg(m_root)));
    return {};
}

// False means only that a component is missing; a file or link in its place is an error. A false
// result is not remembered, so a folder made later is found.
FileResult<bool> FolderGuard::isFolder(const QString& relative)
{
    if (m_verified.contains(relative))
        return true;
    if (!isPlainRelativePath(relative))
        return std::unexpected(FileError::fromErrno(EINVAL));
    if (auto root = checkRoot(); !root)
        return std::unexpected(root.error());
    QString path = m_root;
    // Splitting an empty path would otherwise yield one empty component; skipping it leaves just
    // the root check.
    for (const QString& component : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + component;
        auto status = m_ops.status(path);
        if (!status) {
            if (status.error().code == ENOENT)
                return false;
            return std::unexpected(status.error());
        }
        if (!status->isFolder())
            return std::unexpected(
                FileError::withDetail(ENOTDIR, u"“%1” is not a folder."_s.arg(path)));
    }
    m_verified.insert(relative);
    return true;
}

// Returns the folders made by this call, outermost first, and an empty list when all were there.
// After a failure those already made stay and are not listed, so a caller that must know of them
// has to note them in `beforeEach`.
FileResult<QStringList>
FolderGuard::ensure(const QString& relative,
                    const std::function<FileResult<>(const QString& path)>& beforeEach)
{
    if (m_verified.contains(relative))
        return QStringList();
    if (!isPlainRelativePath(relative))
        return std::unexpected(FileError::withDetail(
            EINVAL, u"“%1” is not a folder inside the destination."_s.arg(relative)));
    if (auto root = checkRoot(); !root)
        return std::unexpected(root.error());

    QString path = m_root;
    QStringList created;
    for (const QString& component : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + component;
        auto status = m_ops.status(path);
        if (status) {
            if (!status->isFolder())
                return std::unexpected(
                    FileError::withDetail(ENOTDIR, u"“%1” is not a folder."_s.arg(path)));
            continue;
        }
        if (status.error().code != ENOENT)
            return std::unexpected(status.error());
        // Called before the folder exists, so an error here stops the walk with nothing made at
        // `path`.
        if (beforeEach) {
            if (auto announced = beforeEach(path); !announced)
                return std::unexpected(announced.error());
        }
        if (auto made = m_ops.makeFolder(path); !made) {
            // Someone else made it meanwhile: fine, as long as it is a folder.
            auto again = m_ops.status(path);
            // status does not follow links, so a link that appeared meanwhile is refused.
            if (made.error().code != EEXIST || !again || !again->isFolder())
                return std::unexpected(made.error());
            // Left out of `created`, since this call did not make it.
            continue;
        }
        created.append(path);
    }
    // Reached only after the whole walk; just the full path is remembered, not its parents.
    m_verified.insert(relative);
    return created;
}

} // namespace orvanta
