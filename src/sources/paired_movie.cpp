#include "sources/paired_movie.h"

#include <QDir>
#include <QFileInfo>

namespace orvanta {

bool hasPairedMovie(const QString& stillPath)
{
    const QFileInfo info(stillPath);
    const QString stem = info.dir().filePath(info.completeBaseName());
    if (QFileInfo::exists(stem + QStringLiteral(".mov")) ||
        QFileInfo::exists(stem + QStringLiteral(".MOV")))
        return true;
    for (int mask = 1; mask < 7; ++mask) {
        QString ext = QStringLiteral("mov");
        for (int i = 0; i < 3; ++i) {
            if (mask & (1 << i))
                ext[i] = ext[i].toUpper();
        }
        if (QFileInfo::exists(stem + QLatin1Char('.') + ext))
            return true;
    }
    return false;
}

} // namespace orvanta
