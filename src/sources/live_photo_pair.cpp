#include "sources/live_photo_pair.h"

#include "platform/image_io.h"
#include "platform/movie_header.h"
#include "platform/regular_file.h"
#include "sources/paired_movie.h"
#include "sources/property_value.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace orvanta {

namespace {

// The path without its last extension: what a still and its movie share.
QString stemOf(const QString& path)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName());
}

bool isMovieName(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("mov"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QString> LivePhotoPair::stillIdentifier(const QString& stillPath)
{
    const std::optional<ImageProperties> properties = ImageIo::metadataProperties(stillPath);
    if (!properties)
        return std::nullopt;
    const auto maker =
        propertyDictionary(properties->values.value(ImagePropertyKey::makerAppleDictionary));
    if (!maker)
        return std::nullopt;
    std::optional<QString> text = propertyText(maker->value(QStringLiteral("17")));
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> LivePhotoPair::movieIdentifier(const QString& moviePath)
{
    const std::optional<RegularFile> file = RegularFile::open(moviePath);
    if (!file)
        return std::nullopt;
    const std::expected<VideoInfo, QString> info = readMovieHeader(*file);
    return info ? info->contentIdentifier : std::nullopt;
}

bool LivePhotoPair::joins(const QString& stillPath, const QString& moviePath)
{
    if (moviePath.isEmpty() || pairedMoviePath(stillPath) != moviePath)
        return false;
    const std::optional<QString> still = stillIdentifier(stillPath);
    if (!still)
        return true;
    const std::optional<QString> movie = movieIdentifier(moviePath);
    return !movie || *movie == *still;
}

QString LivePhotoPair::joinedMovie(const QString& stillPath)
{
    const QString movie = pairedMoviePath(stillPath);
    return joins(stillPath, movie) ? movie : QString();
}

QSet<qsizetype> LivePhotoPair::joinedMovies(const QList<PhotoItem>& items)
{
    QHash<QString, qsizetype> movies; // stem → position
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PhotoItem& item = items[i];
        if (item.fileURL && item.mediaType == PhotoItem::MediaType::video &&
            isMovieName(item.fileURL->toLocalFile()))
            movies.insert(stemOf(item.fileURL->toLocalFile()), i);
    }
    QSet<qsizetype> joined;
    if (movies.isEmpty())
        return joined;
    for (const PhotoItem& item : items) {
        if (!item.fileURL || item.mediaType == PhotoItem::MediaType::video)
            continue;
        const QString still = item.fileURL->toLocalFile();
        const auto movie = movies.constFind(stemOf(still));
        if (movie == movies.cend() || joined.contains(*movie))
            continue;
        if (joins(still, items[*movie].fileURL->toLocalFile()))
            joined.insert(*movie);
    }
    return joined;
}

} // namespace orvanta
