/*
 * Runs each load on a pool thread and brings its result back to the GUI thread. load() takes one
 * of two routes: a file waits for a permit of the shared limiter before it is decoded, while a
 * library asset is looked up and rendered without load() taking a permit. Unless stopped earlier,
 * both routes end in deliver(), which builds the pyramid on the worker and posts it. The stop
 * token is read again between stages, so a stopped load ends without calling `done`.
 */
#include "ui/browse/detail_image_loader.h"

#include "common/post_to.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"
#include "sources/thumbnail_load_limiter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <QFile>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

namespace orvanta {

namespace {

using Done = std::function<void(DetailImage)>;

// Nothing at the path, or no folder on the way to it.
bool isGone(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return false;
    // Other failures, such as a folder without access rights, do not count as gone.
    return errno == ENOENT || errno == ENOTDIR;
}

// Hands the image to the GUI thread, where the context is checked: a worker cannot know
// whether it still lives when the call arrives.
void deliver(std::stop_token stop, const QPointer<QObject>& context, const Done& done,
             const QImage& image, bool fileMissing = false)
{
    // Tested before the pyramid is built, to spare that work for an image no longer wanted.
    if (stop.stop_requested())
        return;
    DetailImage loaded{ImagePyramid::build(image), fileMissing};
    postTo(QCoreApplication::instance(), [stop, context, done, loaded = std::move(loaded)] {
        if (context && !stop.stop_requested())
            done(loaded);
    });
}

} // namespace

QSize DetailImageLoader::targetSize()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {1920, 1080};
}

PhotoLibraryService& DetailImageLoader::libraryService()
{
    // Never deleted, so a worker still running at exit cannot find it destroyed.
    static PhotoLibraryService* service = new PhotoLibraryService();
    return *service;
}

void DetailImageLoader::load(const PhotoItem& item, QSize target, std::stop_token stop,
                             QObject* context, Done done)
{
    const QPointer<QObject> guard(context);
    if (item.fileURL) {
        if (stop.stop_requested())
            return;
        const QString path = item.fileURL->toLocalFile();
        const int maxSize = maxPixelSize(target);
        ThumbnailLoadLimiter::shared().acquirePermit(
            stop, [stop, guard, done, path, maxSize](bool granted) {
                if (!granted)
                    return; // stopped while waiting: out of the queue, nothing stored
                // The worker that would release the permit is never started here, so it has to be
                // given back first.
                if (stop.stop_requested()) {
                    ThumbnailLoadLimiter::shared().releasePermit();
                    return;
                }
                (void)QtConcurrent::run([stop, guard, done, path, maxSize] {
                    QImage image;
                    try {
                        // An exception leaving the worker would skip the release below and lose
                        // the permit, so it becomes a null image.
                        image = MetadataService::decodedThumbnail(path, maxSize);
                    } catch (...) {
                        image = {};
                    }
                    // Given back before the pyramid is built, so the next waiting decode can start
                    // meanwhile.
                    ThumbnailLoadLimiter::shared().releasePermit();
                    // The disk is asked only after a failed decode; a file that is there but
                    // unreadable gives a null image with fileMissing false.
                    deliver(stop, guard, done, image, image.isNull() && isGone(path));
                });
            });
        return;
    }
    const std::optional<QString> asset = item.assetIdentifier;
    (void)QtConcurrent::run([stop, guard, done, asset, target] {
        QImage image;
        if (asset) {
            PhotoLibraryService& service = libraryService();
            const QList<PhotoAsset> found = service.fetchAssets({*asset});
            if (!found.isEmpty() && !stop.stop_requested())
                image = service.requestFullImage(found.first(), QSizeF(target)).value_or(QImage());
        }
        deliver(stop, guard, done, image);
    });
}

} // namespace orvanta
