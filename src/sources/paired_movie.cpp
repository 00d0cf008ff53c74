#include "sources/paired_movie.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace orvanta {

namespace {

bool isMovieSuffix(QStringView suffix)
{
    return suffix.compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0;
}

} // namespace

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

bool PairedMovieIndex::hasPairedMovie(const QString& stillPath)
{
    const QFileInfo info(stillPath);
    const QString folder = info.path();
    const QString stem = info.completeBaseName();
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_folders.constFind(folder);
        if (found != m_folders.cend())
            return found->contains(stem);
    }
    // Listed outside the lock so that workers on other folders go on meanwhile; two workers
    // listing the same folder at once store the same set.
    QSet<QString> movies = moviesIn(folder);
    const bool paired = movies.contains(stem);
    std::lock_guard lock(m_mutex);
    m_folders.insert(folder, std::move(movies));
    return paired;
}

QSet<QString> PairedMovieIndex::moviesIn(const QString& folder)
{
    QSet<QString> stems;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = it.next().section(QLatin1Char('/'), -1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0 && isMovieSuffix(QStringView(name).mid(dot + 1)))
            stems.insert(name.left(dot));
    }
    return stems;
}

} // namespace orvanta
