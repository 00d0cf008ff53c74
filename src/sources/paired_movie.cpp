/*
 * Finds the movie beside a still by testing the possible spellings of its extension one at a time,
 * the two common ones first.
 */
#include "sources/paired_movie.h"

#include <QDir>
#include <QFileInfo>

namespace orvanta {

QString pairedMoviePath(const QString& stillPath)
{
    const QFileInfo info(stillPath);
    // Only the last extension is cut: "a.b.heic" looks for "a.b.mov".
    const QString stem = info.dir().filePath(info.completeBaseName());
    for (const QString& path : {stem + QStringLiteral(".mov"), stem + QStringLiteral(".MOV")})
        if (QFileInfo::exists(path))
            return path;
    // Bit i of the mask raises letter i, so 5 (binary 101) gives "MoV". Masks 0 and 7 are the two
    // spellings already tried above.
    for (int mask = 1; mask < 7; ++mask) {
        QString ext = QStringLiteral("mov");
        for (int i = 0; i < 3; ++i) {
            if (mask & (1 << i))
                ext[i] = ext[i].toUpper();
        }
        const QString path = stem + QLatin1Char('.') + ext;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool hasPairedMovie(const QString& stillPath)
{
    return !pairedMoviePath(stillPath).isEmpty();
}

} // namespace orvanta
