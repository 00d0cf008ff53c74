/*
 * Picks copy names that clash neither with a listed photo nor with an earlier copy. Both kinds of
 * path sit in one set, which reserve() checks and extends, so the order of calls decides which
 * copy gets the plain name.
 */
#include "compression/copy_names.h"

#include <QDir>
#include <QFileInfo>

namespace orvanta {

namespace {

QString folded(const QString& path)
{
    return QDir::cleanPath(path).toCaseFolded();
}

} // namespace

CopyNames::CopyNames(const QList<QString>& listedPaths)
{
    m_taken.reserve(listedPaths.size());
    for (const QString& path : listedPaths)
        m_taken.insert(folded(path));
}

QString CopyNames::plainName(const QString& originalPath, const QString& extension)
{
    const QFileInfo info(originalPath);
    // Only the last suffix is dropped: "a.b.png" becomes "a.b_compressed.jpg".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_compressed.") +
                               extension);
}

bool CopyNames::isTaken(const QString& path) const
{
    return m_taken.contains(folded(path));
}

QString CopyNames::reserve(const QString& originalPath, const QString& extension)
{
    QString path = plainName(originalPath, extension);
    if (isTaken(path)) {
        const QFileInfo info(originalPath);
        const QString stem =
            info.dir().filePath(info.completeBaseName() + QStringLiteral("_compressed-"));
        // Numbering starts at 2 because the plain name counts as the first; the set is finite, so
        // a free number turns up.
        for (int n = 2;; ++n) {
            path = stem + QString::number(n) + QLatin1Char('.') + extension;
            if (!isTaken(path))
                break;
        }
    }
    m_taken.insert(folded(path));
    return path;
}

} // namespace orvanta
