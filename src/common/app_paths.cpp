/*
 * Builds each path on dataRoot, so a failure there reaches callers as an empty path.
 */
#include "common/app_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace orvanta {

QString AppPaths::dataRoot()
{
    const QString root =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orvanta";
    if (!QDir().mkpath(root))
        return {};
    return root;
}

QString AppPaths::dataFile(const QString& name)
{
    const QString root = dataRoot();
    // Joining a name to an empty root would give "/name", a path at the file system's top.
    return root.isEmpty() ? QString() : root + '/' + name;
}

QString AppPaths::dataFolder(const QString& name)
{
    const QString path = dataFile(name);
    if (path.isEmpty() || !QDir().mkpath(path))
        return {};
    return path;
}

} // namespace orvanta
