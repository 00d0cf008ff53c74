#pragma once

#include "organizer/file_ops.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanta {

// Folders below one root, made only while the root exists on the volume it was on: a drive
// that is gone leaves an empty mount point, and nothing is ever created in it. Every level
// below the root must be a real folder, never a link, so nothing reached through here lies
// outside the root.
class FolderGuard {
public:
    // `device`: the root's device when the run began; `volume`: its recorded mount point.
    FolderGuard(FileOps& ops, QString root, std::optional<std::uint64_t> device,
                std::optional<QString> volume);

    const QString& root() const { return m_root; }

    // The path below the root that `path` names, "" for the root itself; nothing when `path`
    // lies elsewhere or steps out with "..".
    std::optional<QString> relativeOf(const QString& path) const;
    // A relative folder path made of plain names ("" is the root).
    static bool isPlainRelativePath(const QString& relative);

    // Makes `relative` exist as a folder below the root, level by level. `beforeEach` is called
    // right before a level is created (not for levels that exist). Returns the paths of the
    // levels created here, upper ones first.
    FileResult<QStringList>
    ensure(const QString& relative,
           const std::function<FileResult<>(const QString& path)>& beforeEach = {});
    // Whether `relative` is known to be a real folder below the root; checks again when not.
    FileResult<bool> isFolder(const QString& relative);

private:
    FileResult<> checkRoot();

    FileOps& m_ops;
    QString m_root;
    std::optional<std::uint64_t> m_device;
    std::optional<QString> m_volume;
    bool m_volumeChecked = false;
    QSet<QString> m_verified;
};

} // namespace orvanta
