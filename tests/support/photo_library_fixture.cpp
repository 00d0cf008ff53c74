#include "support/photo_library_fixture.h"

#include "common/user_defaults.h"
#include "platform/image_io.h"
#include "platform/photos/photo_authorization.h"
#include "support/tiff_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace orvanta::test {

namespace {

// An APP1 segment with an XMP packet, put right after the JPEG's start marker.
QByteArray withXmpRating(const QByteArray& jpeg, int rating)
{
    const QByteArray packet =
        QByteArrayLiteral("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description rdf:about=\"\" "
                          "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"") +
        QByteArray::number(rating) +
        QByteArrayLiteral("\"/></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>");
    // The namespace name and the zero byte that ends it tell a reader that this APP1 segment holds
    // XMP; EXIF uses the same marker with another signature.
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 28) + '\0' + packet;
    // The length field counts its own two bytes but not the marker, high byte first: a payload of
    // 300 bytes gives 302, written as 01 2E. With 16 bits it can describe a payload of at most
    // 65533 bytes.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((length >> 8) & 0xFF)).append(char(length & 0xFF)).append(payload);
    // The first two bytes are the start marker, which has to stay first; everything after it, the
    // EXIF segment too, follows the new segment unchanged.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// EXIF with the IFD0 Rating tag, which the general EXIF writer leaves out.
QByteArray exifWithRating(const ExifFields& fields, int rating)
{
    // Just the orientation and the capture date are taken from `fields`, and an unset one gets no
    // tag at all. The tags go in by ascending number, the order TIFF wants inside a directory.
    auto ifd0 = std::make_shared<TiffIfd>();
    if (fields.orientation)
        ifd0->shorts(0x0112, {*fields.orientation});
    ifd0->shorts(0x4746, {rating});
    auto exif = std::make_shared<TiffIfd>();
    exif->undefined(0x9000, QByteArray("0232"));
    if (fields.dateTimeOriginal)
        exif->ascii(0x9003, *fields.dateTimeOriginal);
    // The capture date sits in the EXIF directory, which a reader finds only through this pointer
    // in IFD0.
    ifd0->subIfd(0x8769, exif);
    return TiffWriter::write(*ifd0);
}

} // namespace

PhotoLibraryFolder::PhotoLibraryFolder()
    : PhotoLibraryFolder(qEnvironmentVariable("ORVANTA_PHOTOS_LIBRARY"))
{
}

// Makes the root absolute and clean, so "/tmp/x/../lib/" becomes "/tmp/lib": path() can then join
// with a single slash, and a later change of the working directory doesn't move the folder.
PhotoLibraryFolder::PhotoLibraryFolder(const QString& root)
    : m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{
    EXPECT_TRUE(QDir().mkpath(m_root)) << m_root.toStdString();
}

QString PhotoLibraryFolder::path(const QString& relative) const
{
    return m_root + u'/' + relative;
}

// The XMP packet is spliced into the finished JPEG bytes, while EXIF goes in through the encoder,
// so one file can carry both ratings, with different values if the test wants.
QString PhotoLibraryFolder::jpeg(const QString& relative, const StillFields& fields)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QImage image = patternImage(fields.size.width(), fields.size.height(), fields.seed);
    // Setting exifRating switches to the small writer above, so the file then has no EXIF fields
    // besides rating, orientation and capture date.
    const QByteArray exif = fields.exifRating ? exifWithRating(fields.exif, *fields.exifRating)
                                              : exifBlock(fields.exif);
    QByteArray bytes = ImageIo::encodeJpeg(image, 85, exif);
    if (fields.xmpRating)
        bytes = withXmpRating(bytes, *fields.xmpRating);
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(writeBytes(file, bytes)) << file.toStdString();
    return file;
}

QString PhotoLibraryFolder::png(const QString& relative, QSize size)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(writePng(file, patternImage(size.width(), size.height()))) << file.toStdString();
    return file;
}

// The content is written as given, whatever the extension says, so a ".jpg" can hold bytes that
// are no picture.
QString PhotoLibraryFolder::bytes(const QString& relative, const QByteArray& content)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(writeBytes(file, content)) << file.toStdString();
    return file;
}

QString PhotoLibraryFolder::video(const QString& relative, const VideoFields& fields)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    EXPECT_TRUE(writeVideo(file, fields)) << file.toStdString();
    return file;
}

void PhotoLibraryFolder::setModified(const QString& relative, const QDateTime& when)
{
    // setFileTime needs an open file, and ReadWrite, unlike WriteOnly, opens it without cutting
    // its content.
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

void PhotoLibraryFolder::grow(const QString& relative, const QByteArray& more)
{
    QFile file(path(relative));
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(more), more.size());
}

// Swaps in a file that differs in one byte but has the old size and modification time, so a check
// of those two alone sees no change. The new file is finished beside the target and then renamed
// over it.
void PhotoLibraryFolder::replaceKeepingSizeAndTime(const QString& relative)
{
    const QString target = path(relative);
    const QFileInfo before(target);
    QFile original(target);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    // XOR with a nonzero value changes the byte whatever it was: the D9 that ends a JPEG becomes
    // 83.
    bytes[bytes.size() - 1] = char(bytes.back() ^ 0x5a); // other content, the same size
    const QString replacement = target + QStringLiteral(".new");
    ASSERT_TRUE(writeBytes(replacement, bytes));
    {
        // The time is set after the content, since writing would move it again, and the inner
        // scope closes the file before the rename.
        QFile file(replacement);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(before.lastModified(), QFileDevice::FileModificationTime));
    }
    // The POSIX rename replaces an existing target in one step, whereas QFile::rename refuses when
    // the new name is taken.
    ASSERT_EQ(
        ::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(target).constData()),
        0);
}

std::shared_ptr<FolderPhotoLibrary>
PhotoLibraryFolder::open(PhotoFileProbe probe, FolderPhotoLibrary::TrashFunction trash) const
{
    return std::make_shared<FolderPhotoLibrary>(m_root, QString(), std::move(probe),
                                                std::move(trash));
}

// Writes the same two keys as deny(), so the later call of the two decides. The folder is stored
// with the answer, in the normalized form of m_root.
void PhotoLibraryFolder::authorize() const
{
    UserDefaults::setValue(PhotoAuthorization::kAccessKey, QStringLiteral("authorized"));
    UserDefaults::setValue(PhotoAuthorization::kAccessFolderKey, m_root);
}

void PhotoLibraryFolder::deny() const
{
    UserDefaults::setValue(PhotoAuthorization::kAccessKey, QStringLiteral("denied"));
    UserDefaults::setValue(PhotoAuthorization::kAccessFolderKey, m_root);
}

QString relativePathOf(const PhotoAsset& asset, const QString& root)
{
    // An asset without resources has no primary file and gives an empty path.
    if (asset.resources.isEmpty())
        return {};
    return QDir(root).relativeFilePath(asset.resources.first().filePath);
}

// Compares paths as text, so `relative` must be spelled as below the root, with forward slashes,
// such as "Camera/a.jpg". The first match wins.
QString identifierOf(const QList<PhotoAsset>& assets, const QString& root, const QString& relative)
{
    for (const PhotoAsset& asset : assets)
        if (relativePathOf(asset, root) == relative)
            return asset.localIdentifier;
    return {};
}

// ScriptedImageManager

ImageRequestID ScriptedImageManager::requestImage(const PhotoAsset& asset, QSizeF targetSize,
                                                  ImageContentMode contentMode,
                                                  const ImageRequestOptions& options,
                                                  ImageResultHandler resultHandler)
{
    Request request;
    {
        std::lock_guard lock(m_mutex);
        // Ids start at 1, which keeps them apart from the 0 that the unscripted requests return.
        request = Request{m_nextID++, asset.localIdentifier,   targetSize, contentMode,
                          options,    std::move(resultHandler)};
        m_requests.append(request);
    }
    // Runs after the request is stored and the lock is released, so the callback can already call
    // deliver() with this id, before the caller has received it.
    if (onRequest)
        onRequest(request);
    return request.id;
}

// Only notes the id. The request stays in the list, so a test can still deliver to it and see how
// a late result is handled.
void ScriptedImageManager::cancelImageRequest(ImageRequestID requestID)
{
    std::lock_guard lock(m_mutex);
    m_cancelled.append(requestID);
}

ImageRequestID ScriptedImageManager::requestLivePhoto(const PhotoAsset&, QSizeF, ImageContentMode,
                                                      const LivePhotoRequestOptions&,
                                                      LivePhotoResultHandler handler)
{
    // Answers at once, before the call returns, so a caller that waits for its handler isn't left
    // hanging.
    handler(std::nullopt, ImageResultInfo{false, false, QStringLiteral("not scripted")});
    return 0;
}

ImageRequestID ScriptedImageManager::requestImageData(const PhotoAsset&, const ImageRequestOptions&,
                                                      ImageDataResultHandler handler)
{
    handler(std::nullopt, ImageResultInfo{false, false, QStringLiteral("not scripted")});
    return 0;
}

// Starting and stopping share one counter: one call of each makes cachingCalls() return 2.
void ScriptedImageManager::startCachingImages(const QList<PhotoAsset>&, QSizeF, ImageContentMode,
                                              const ImageRequestOptions&)
{
    ++m_cachingCalls;
}

void ScriptedImageManager::stopCachingImages(const QList<PhotoAsset>&, QSizeF, ImageContentMode,
                                             const ImageRequestOptions&)
{
    ++m_cachingCalls;
}

void ScriptedImageManager::deliver(ImageRequestID id, std::optional<QImage> image,
                                   ImageResultInfo info)
{
    // The handler is copied under the lock but called outside it, because it may make or cancel
    // requests, which would deadlock on the same mutex. The request is kept, so one id can get
    // several results.
    ImageResultHandler handler;
    {
        std::lock_guard lock(m_mutex);
        for (const Request& r : m_requests)
            if (r.id == id)
                handler = r.handler;
    }
    ASSERT_TRUE(handler) << "no request " << id;
    handler(std::move(image), info);
}

// Counts all requests since construction, not since the last wait, and more than `count` is
// enough. It polls for up to 60 s without running an event loop, so requests still to come must be
// made on another thread.
bool ScriptedImageManager::waitForRequests(int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        {
            // The inner scope frees the mutex before the sleep; otherwise requestImage could
            // hardly get in to add a request.
            std::lock_guard lock(m_mutex);
            if (m_requests.size() >= count)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

QList<ScriptedImageManager::Request> ScriptedImageManager::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<ImageRequestID> ScriptedImageManager::cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

// RecordingPhotoLibrary

PhotoAuthorizationStatus RecordingPhotoLibrary::authorizationStatus() const
{
    // Counted even when the override answers and the inner library isn't asked.
    ++statusQueries;
    return statusOverride ? *statusOverride : m_inner->authorizationStatus();
}

void RecordingPhotoLibrary::requestAuthorization(
    std::function<void(PhotoAuthorizationStatus)> handler)
{
    m_inner->requestAuthorization(std::move(handler));
}

QList<PhotoAsset> RecordingPhotoLibrary::fetchAssets(PhotoAssetMediaType mediaType,
                                                     const PhotoFetchOptions& options)
{
    return m_inner->fetchAssets(mediaType, options);
}

QList<PhotoAsset> RecordingPhotoLibrary::fetchAssets(const QStringList& localIdentifiers,
                                                     const PhotoFetchOptions& options)
{
    ++identifierFetches;
    return m_inner->fetchAssets(localIdentifiers, options);
}

QList<PhotoAssetCollection>
RecordingPhotoLibrary::fetchAssetCollections(PhotoAssetCollectionType type)
{
    return m_inner->fetchAssetCollections(type);
}

QList<PhotoAssetCollection>
RecordingPhotoLibrary::fetchAssetCollections(const QStringList& localIdentifiers)
{
    return m_inner->fetchAssetCollections(localIdentifiers);
}

QList<PhotoAsset> RecordingPhotoLibrary::fetchAssets(const PhotoAssetCollection& collection,
                                                     const PhotoFetchOptions& options)
{
    return m_inner->fetchAssets(collection, options);
}

std::expected<void, PhotoLibraryError>
RecordingPhotoLibrary::deleteAssets(const QList<PhotoAsset>& assets)
{
    // Recorded before the refusals are looked at, so a refused change counts too: three assets
    // with the second one refused append 3, and the error carries the text for the second.
    deletionSizes.append(int(assets.size()));
    for (const PhotoAsset& asset : assets) {
        const auto refusal = refusals.constFind(asset.localIdentifier);
        // Returns before the inner library is called, so one refused asset leaves all of them
        // undeleted.
        if (refusal != refusals.cend())
            return std::unexpected(PhotoLibraryError{QStringLiteral("Test"), 1, *refusal});
    }
    return m_inner->deleteAssets(assets);
}

} // namespace orvanta::test
