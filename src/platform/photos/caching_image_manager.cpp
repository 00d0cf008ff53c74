/*
 * Makes stills, video poster frames, Live Photos and raw image bytes on a thread pool and passes
 * them to result handlers, which run on the pool's threads. Each request is entered in a
 * mutex-guarded table under its id, with a cancelled flag shared between the table and the job;
 * the job reads the flag, calls the handler and then removes the entry. Finished images are cached
 * under a key built from the asset, the target size and the modes. Warming retains such keys and
 * fills them at a lower priority, and stopping releases them, so both calls need the same
 * arguments.
 */
#include "platform/photos/caching_image_manager.h"

#include "common/atomic_file.h"
#include "platform/image_io.h"
#include "platform/photos/video_poster_frame.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

constexpr int kCachingPriority = -1; // warming runs after requests someone waits for
// The stored bytes of one still: far above any photograph, so that only a device or a runaway
// file is refused.
constexpr std::int64_t kMaxImageDataBytes = std::int64_t(4) << 30;

// The first resource stands for the whole asset, so the order of the list matters; null when there
// are none, which callers must check.
const PhotoAssetResource* primaryResource(const PhotoAsset& asset)
{
    return asset.resources.isEmpty() ? nullptr : &asset.resources.first();
}

// A changed file has a new change time, so its old images are never served.
QString cacheKey(const PhotoAsset& asset, QSizeF size, ImageContentMode contentMode,
                 ImageResizeMode resizeMode)
{
    // The delivery mode is not part of the key, so a fast preview and a full decode of the same
    // size share one entry. A 200 by 100 target gives "200x100" between the stamps and the two
    // modes; an asset without resources gets zeros for its stamps.
    const PhotoAssetResource* primary = primaryResource(asset);
    return asset.localIdentifier + u'|' +
           QString::number(primary ? primary->stamp.modificationNanoseconds : 0) + u'|' +
           QString::number(primary ? primary->stamp.changeNanoseconds : 0) + u'|' +
           QString::number(size.width(), 'g', 10) + u'x' + QString::number(size.height(), 'g', 10) +
           u'|' + QString::number(int(contentMode)) + u'|' + QString::number(int(resizeMode));
}

// False also for NaN, which fails the comparison with 0, and for infinite sides. Such a target
// asks for the image at its full size.
bool hasArea(QSizeF size)
{
    return size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) &&
           std::isfinite(size.height());
}

// Width and height must not be 0. A 4000 × 3000 picture and a 400 × 400 target give the factors
// 0.1 and 0.133: fitting takes 0.1 for 400 × 300, filling takes 0.133 for 533 × 400.
double scaleFor(double width, double height, QSizeF target, ImageContentMode contentMode)
{
    const double sx = target.width() / width;
    const double sy = target.height() / height;
    return contentMode == ImageContentMode::aspectFill ? std::max(sx, sy) : std::min(sx, sy);
}

// Scales an image down so that it exactly fits (or fills) the target; never enlarges.
QImage exactly(const QImage& image, QSizeF target, ImageContentMode contentMode)
{
    if (image.isNull() || !hasArea(target))
        return image;
    const double scale = scaleFor(image.width(), image.height(), target, contentMode);
    if (scale >= 1)
        return image;
    // A very narrow image could round to 0 pixels on its short side, which would leave no image,
    // so each side stays at least 1. Both sides already carry the same scale, hence the aspect
    // ratio is ignored below.
    const QSize size(std::max(1, int(std::lround(image.width() * scale))),
                     std::max(1, int(std::lround(image.height() * scale))));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The result of one attempt: the error is set exactly when there is no image to deliver.
struct Made {
    QImage image;
    std::optional<QString> error;
};

QString unreadable(const PhotoAssetResource* primary)
{
    return QStringLiteral("The file \u201C%1\u201D could not be read.")
        .arg(primary ? primary->originalFilename : QString());
}

// One image of the asset: `fast` allows the file's embedded preview.
Made makeImage(const PhotoAsset& asset, QSizeF target, ImageContentMode contentMode,
               ImageResizeMode resizeMode, bool fast)
{
    const PhotoAssetResource* primary = primaryResource(asset);
    const bool isVideo = asset.mediaType == PhotoAssetMediaType::video;
    if (!primary || (asset.mediaType != PhotoAssetMediaType::image && !isVideo))
        return {QImage(), unreadable(primary)};
    // 0 means no usable target size, and a still is then decoded whole.
    const int pixels = CachingImageManager::pixelSizeFor(asset, target, contentMode);
    QImage image;
    if (isVideo)
        image = videoPosterFrame(primary->filePath, pixels);
    else if (pixels == 0)
        image = ImageIo::decode(primary->filePath);
    else if (fast)
        image = ImageIo::thumbnail(primary->filePath, pixels);
    else
        image = ImageIo::decodedThumbnail(primary->filePath, pixels);
    if (image.isNull())
        return {QImage(), unreadable(primary)};
    // The pixel size was rounded up and bounds only the longest side, so exact mode still has to
    // trim the result; an image smaller than the target stays as it is.
    if (resizeMode == ImageResizeMode::exact)
        image = exactly(image, target, contentMode);
    return {image, std::nullopt};
}

} // namespace

CachingImageManager::CachingImageManager(std::int64_t cacheCostLimit, int threads)
    : m_cache(cacheCostLimit)
{
    // Without a given count the pool gets at least two threads, so that one slow decode does not
    // hold up everything else even on a single core.
    m_pool.setMaxThreadCount(threads > 0 ? threads : std::max(2, QThread::idealThreadCount()));
}

// The flags are set first so that running jobs stop at their next check; clearing then drops
// queued jobs, whose handlers are not called. The wait is needed because jobs use this object, and
// it must come after the lock is released, since a job takes the same mutex to end its request.
CachingImageManager::~CachingImageManager()
{
    {
        std::lock_guard lock(m_mutex);
        for (const auto& request : std::as_const(m_requests))
            request->cancelled = true;
    }
    m_pool.clear();
    m_pool.waitForDone();
}

// Waits for warming jobs as well. Calling it from a result handler would never return, because the
// handler's own job is among those waited for.
void CachingImageManager::waitForIdle()
{
    m_pool.waitForDone();
}

// The longest side to decode, in pixels, or 0 for full size. Filling 400 × 400 from 4000 × 3000
// needs 4000 × 0.1333 = 533.3, rounded up to 534 so that the short side is not left below the
// target.
int CachingImageManager::pixelSizeFor(const PhotoAsset& asset, QSizeF targetSize,
                                      ImageContentMode contentMode)
{
    if (!hasArea(targetSize))
        return 0;
    const double longestTarget = std::max(targetSize.width(), targetSize.height());
    // With the picture's dimensions unknown, the longest side of the target is the best available
    // bound.
    if (asset.pixelWidth <= 0 || asset.pixelHeight <= 0)
        return int(std::clamp(std::ceil(longestTarget), 1.0, double(INT32_MAX)));
    const double width = double(asset.pixelWidth);
    const double height = double(asset.pixelHeight);
    const double longest = std::max(width, height);
    const double scale = scaleFor(width, height, targetSize, contentMode);
    // The upper limit is the picture's own longest side: a 300 × 200 picture asked for at 1000 ×
    // 1000 gives 300, not an enlargement.
    return int(std::clamp(std::ceil(longest * scale), 1.0, std::min(longest, double(INT32_MAX))));
}

std::pair<ImageRequestID, std::shared_ptr<CachingImageManager::Request>>
CachingImageManager::startRequest()
{
    ImageRequestID id = m_nextID.fetch_add(1);
    if (id <= 0) { // wrapped: ids are never 0 or negative
        m_nextID = 2;
        id = 1;
    }
    auto request = std::make_shared<Request>();
    std::lock_guard lock(m_mutex);
    m_requests.insert(id, request);
    return {id, request};
}

void CachingImageManager::endRequest(ImageRequestID id)
{
    std::lock_guard lock(m_mutex);
    m_requests.remove(id);
}

// Only sets the flag; the job notices it at its next check and tells the handler. An id that has
// ended or never existed is ignored.
void CachingImageManager::cancelImageRequest(ImageRequestID requestID)
{
    std::lock_guard lock(m_mutex);
    if (const auto request = m_requests.value(requestID))
        request->cancelled = true;
}

ImageRequestID CachingImageManager::requestImage(const PhotoAsset& asset, QSizeF targetSize,
                                                 ImageContentMode contentMode,
                                                 const ImageRequestOptions& options,
                                                 ImageResultHandler resultHandler)
{
    auto [id, request] = startRequest();
    // The job holds its own copies of the asset and options and a share of the request, so none of
    // them depends on the caller staying around. It may even finish before the id is returned.
    m_pool.start([this, id, request, asset, targetSize, contentMode, options,
                  handler = std::move(resultHandler)] {
        // When this returns true the handler has been told and the request ended, so the job must
        // return at once or the handler would hear a further result.
        const auto cancelled = [&] {
            if (!request->cancelled)
                return false;
            handler(std::nullopt, ImageResultInfo{true, false, std::nullopt});
            endRequest(id);
            return true;
        };
        if (cancelled())
            return;
        const QString key = cacheKey(asset, targetSize, contentMode, options.resizeMode);
        const int pixels = pixelSizeFor(asset, targetSize, contentMode);
        // With 400 pixels wanted, an embedded preview of 160 × 120 counts as degraded; a full-size
        // request, where the wanted size is 0, never does.
        const auto isDegraded = [pixels](const QImage& image) {
            return pixels > 0 && std::max(image.width(), image.height()) < pixels;
        };
        const std::optional<QImage> cached = m_cache.find(key);
        if (options.deliveryMode == ImageDeliveryMode::fastFormat) {
            Made made = cached
                            ? Made{*cached, std::nullopt}
                            : makeImage(asset, targetSize, contentMode, options.resizeMode, true);
            // Stored before the cancellation check, so that work already done serves a later
            // request.
            if (!cached && !made.error)
                m_cache.insert(key, made.image);
            if (cancelled())
                return;
            if (made.error)
                handler(std::nullopt, ImageResultInfo{false, false, made.error});
            else
                handler(made.image, ImageResultInfo{false, isDegraded(made.image), std::nullopt});
            endRequest(id);
            return;
        }
        // The entry may hold a fast preview, so it is delivered as provisional and the full decode
        // follows. A handler can therefore be called twice, the second time perhaps with an error
        // or a cancellation.
        if (cached)
            handler(*cached, ImageResultInfo{false, true, std::nullopt});
        if (cancelled())
            return;
        const Made made = makeImage(asset, targetSize, contentMode, options.resizeMode, false);
        if (cancelled())
            return;
        if (made.error)
            handler(std::nullopt, ImageResultInfo{false, false, made.error});
        else
            handler(made.image, ImageResultInfo{false, false, std::nullopt});
        endRequest(id);
    });
    return id;
}

ImageRequestID CachingImageManager::requestLivePhoto(const PhotoAsset& asset, QSizeF targetSize,
                                                     ImageContentMode contentMode,
                                                     const LivePhotoRequestOptions&,
                                                     LivePhotoResultHandler resultHandler)
{
    auto [id, request] = startRequest();
    m_pool.start([this, id, request, asset, targetSize, contentMode,
                  handler = std::move(resultHandler)] {
        // Cancellation is looked at only here; once the still is being made, the request runs to
        // its end.
        if (request->cancelled) {
            handler(std::nullopt, ImageResultInfo{true, false, std::nullopt});
            endRequest(id);
            return;
        }
        const auto paired =
            std::find_if(asset.resources.cbegin(), asset.resources.cend(), [](const auto& r) {
                return r.type == PhotoAssetResourceType::pairedVideo;
            });
        const Made still = makeImage(asset, targetSize, contentMode, ImageResizeMode::exact, false);
        if (still.error) {
            handler(std::nullopt, ImageResultInfo{false, false, still.error});
        } else if (paired == asset.resources.cend() || !QFile::exists(paired->filePath)) {
            // Without a paired video the message has an empty file name; with one whose file is
            // gone it names that file.
            const PhotoAssetResource* movie = paired == asset.resources.cend() ? nullptr : &*paired;
            handler(std::nullopt, ImageResultInfo{false, false, unreadable(movie)});
        } else {
            // The size given is that of the asset, not of the still, which may have been scaled
            // down.
            handler(LivePhoto{still.image, paired->filePath,
                              QSize(int(asset.pixelWidth), int(asset.pixelHeight))},
                    ImageResultInfo{});
        }
        endRequest(id);
    });
    return id;
}

ImageRequestID CachingImageManager::requestImageData(const PhotoAsset& asset,
                                                     const ImageRequestOptions&,
                                                     ImageDataResultHandler resultHandler)
{
    auto [id, request] = startRequest();
    m_pool.start([this, id, request, asset, handler = std::move(resultHandler)] {
        const PhotoAssetResource* primary = primaryResource(asset);
        if (request->cancelled) {
            handler(std::nullopt, ImageResultInfo{true, false, std::nullopt});
        } else if (!primary || asset.mediaType != PhotoAssetMediaType::image) {
            handler(std::nullopt, ImageResultInfo{false, false, unreadable(primary)});
        } else {
            // Only a regular file is read, and to its end: a FIFO or a device put in its place
            // must not block or fill the memory, and a failed read is not the file's data.
            auto data = readRegularFile(primary->filePath, kMaxImageDataBytes);
            if (data)
                handler(std::move(*data), ImageResultInfo{});
            else
                handler(std::nullopt, ImageResultInfo{false, false, unreadable(primary)});
        }
        endRequest(id);
    });
    return id;
}

void CachingImageManager::startCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize,
                                             ImageContentMode contentMode,
                                             const ImageRequestOptions& options)
{
    for (const PhotoAsset& asset : assets) {
        const QString key = cacheKey(asset, targetSize, contentMode, options.resizeMode);
        if (!m_cache.retain(key))
            continue;
        m_pool.start(
            [this, key, asset, targetSize, contentMode, options] {
                // Warming waits behind ordinary requests, so the key is checked again when the job
                // finally runs.
                if (!m_cache.isRetained(key) || m_cache.find(key))
                    return; // released or made meanwhile
                const Made made = makeImage(asset, targetSize, contentMode, options.resizeMode,
                                            options.deliveryMode == ImageDeliveryMode::fastFormat);
                // Failures are not stored, so a later request tries the file again.
                if (!made.error)
                    m_cache.insert(key, made.image);
            },
            kCachingPriority);
    }
}

void CachingImageManager::stopCachingImages(const QList<PhotoAsset>& assets, QSizeF targetSize,
                                            ImageContentMode contentMode,
                                            const ImageRequestOptions& options)
{
    // The key is built anew from the arguments, file stamps included; a differing one would leave
    // the retained key in place.
    for (const PhotoAsset& asset : assets)
        m_cache.release(cacheKey(asset, targetSize, contentMode, options.resizeMode));
}

} // namespace orvanta
