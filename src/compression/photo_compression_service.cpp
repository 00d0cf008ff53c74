/*
 * Turns one photo into a smaller, verified copy and reports the outcome as a result or a failure.
 * The bytes are read through one descriptor, encoded in memory and compared in size before
 * anything is written; publishNewFile then gets hooks that check the written file and clear its
 * name. Each step returns early on failure, so later ones can rely on the stamp, the bytes and the
 * encoded copy being there. The stamps of both files travel in the result, so that a later step
 * can tell whether either has changed.
 */
#include "compression/photo_compression_service.h"

#include "compression/copy_names.h"
#include "compression/file_in_the_way.h"
#include "platform/image_encode.h"
#include "platform/regular_file.h"
#include "platform/trash/trash_service.h"

#include <QFileInfo>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orvanta {

namespace {

// Maps encoder errors to what the user is told. Two cases carry their own text because they call
// for an explanation; encodeFailed leaves the switch and shares the general failure at the end.
PhotoCompressionFailure failureOf(CopyEncodeError error)
{
    switch (error) {
    case CopyEncodeError::notAnImage:
        return PhotoCompressionFailure::of(PhotoCompressionError::cannotLoadImage);
    case CopyEncodeError::multipleImages:
        return PhotoCompressionFailure::system(
            QStringLiteral("This file holds more than one image; a copy would keep only the "
                           "first, so it is not compressed."));
    case CopyEncodeError::cannotDecode:
        return PhotoCompressionFailure::of(PhotoCompressionError::cannotCreateCGImage);
    case CopyEncodeError::libraryUnavailable:
        return PhotoCompressionFailure::system(
            QStringLiteral("Photo compression is unavailable: the image library libvips could "
                           "not be loaded (install the package libvips42)."));
    case CopyEncodeError::encodeFailed:
        break;
    }
    return PhotoCompressionFailure::of(PhotoCompressionError::compressionFailed);
}

// The whole file read back through its descriptor is exactly what was encoded, and its header
// says what the copy should be.
bool readsBack(int fd, const EncodedCopy& copy, CopyRequest::Format format)
{
    QByteArray back(copy.data.size(), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < back.size()) {
        // pread takes an explicit offset, so the check does not depend on where writing left the
        // descriptor. It may return fewer bytes than asked for, hence the loop.
        const ssize_t n = ::pread(fd, back.data() + done, size_t(back.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before the expected length, which is as much a failed check as
        // a read error.
        if (n <= 0)
            return false;
        done += n;
    }
    if (back != copy.data)
        return false;
    // Equal bytes prove only that the write worked; parsing the header also catches an encoder
    // that produced another format or other dimensions than it reported.
    const std::optional<CopyHeader> header = readCopyHeader(back);
    return header && header->format == format && header->storedSize == copy.storedSize;
}

} // namespace

PhotoCompressionService::PhotoCompressionService()
    : PhotoCompressionService(Environment{})
{
}

PhotoCompressionService::PhotoCompressionService(Environment environment)
    : m_environment(std::move(environment))
{
    // Filling in the system Trash here lets compress dereference the pointer without a check.
    if (!m_environment.trash)
        m_environment.trash = TrashService::system();
}

std::optional<QUrl> PhotoCompressionService::outputURL(const PhotoItem& item,
                                                       CompressionMethod method)
{
    if (!item.fileURL)
        return std::nullopt;
    return QUrl::fromLocalFile(
        CopyNames::plainName(item.fileURL->toLocalFile(), copyExtension(method)));
}

QString PhotoCompressionService::exifDateText(const QDateTime& date)
{
    // The text carries no offset, so the date is moved to the system zone first; otherwise a UTC
    // date would be written with UTC clock digits.
    return date.toTimeZone(QTimeZone::systemTimeZone())
        .toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

std::expected<PhotoCompressionResult, PhotoCompressionFailure>
PhotoCompressionService::compress(const PhotoItem& item, CompressionMethod method, double quality,
                                  std::optional<int> maxDimension, const Options& options) const
{
    using enum PhotoCompressionError;
    const std::optional<QUrl> plainOutput = outputURL(item, method);
    if (!item.fileURL || !plainOutput)
        return std::unexpected(PhotoCompressionFailure::of(noSourceFile));
    const QString originalPath = item.fileURL->toLocalFile();
    const QString outputPath =
        options.outputPath.isEmpty() ? plainOutput->toLocalFile() : options.outputPath;
    // A stop is looked at here, before any reading, and again just before publishing. One
    // requested during the encode therefore takes effect only once the encode is over.
    if (options.stop.stop_requested())
        return std::unexpected(PhotoCompressionFailure{std::nullopt, {}, true});

    // The original, read once from one descriptor, with what stat said of it then.
    const std::optional<RegularFile> file = RegularFile::open(originalPath);
    if (!file)
        return std::unexpected(PhotoCompressionFailure::of(cannotLoadImage));
    // The stamp comes from the open descriptor, not the path, so it describes the very file being
    // read even if another one takes over the path meanwhile.
    const std::optional<FileSnapshot> originalStamp =
        FileSnapshot::ofDescriptor(file->descriptor());
    if (!originalStamp || originalStamp->size > maxOriginalBytes)
        return std::unexpected(PhotoCompressionFailure::of(cannotLoadImage));
    const QByteArray original = file->readAt(0, qsizetype(originalStamp->size));
    // A short read means the file shrank or could not be read to its end; encoding the part at
    // hand could yield a damaged copy.
    if (original.size() != originalStamp->size)
        return std::unexpected(PhotoCompressionFailure::of(cannotLoadImage));

    CopyRequest request;
    request.format = method == CompressionMethod::heifConversion ? CopyRequest::Format::heic
                                                                 : CopyRequest::Format::jpeg;
    request.quality = quality;
    // The other two methods leave the dimension limit at the request's own default, even when the
    // caller passed one.
    if (method == CompressionMethod::resolutionDownscale)
        request.maxDimension = maxDimension.value_or(defaultMaxDimension);
    if (item.creationDate)
        request.fillDate = exifDateText(*item.creationDate);
    // Reading the original is the first part; the encode most of the rest.
    constexpr double kRead = 0.05;
    constexpr double kEncoded = 0.95;
    if (options.progress) {
        options.progress(kRead);
        request.progress = [&options](double fraction) {
            // Maps the encoder's 0…1 onto 0.05…0.95: a fraction of 0.2 reports 0.05 + 0.9 × 0.2 =
            // 0.23. The last 0.05 is left for writing and checking.
            options.progress(kRead + (kEncoded - kRead) * fraction);
        };
    }
    std::expected<EncodedCopy, CopyEncodeError> copy = encodePhotoCopy(original, &*file, request);
    if (!copy)
        return std::unexpected(failureOf(copy.error()));
    // An equal size is refused too, and this happens before the disk is touched, so a file already
    // at the output name stays put.
    if (copy->data.size() >= original.size())
        return std::unexpected(PhotoCompressionFailure::of(noSavings));

    // Linux keeps no settable birth time: the copy takes the original's modification time.
    NewFileOptions publish;
    publish.modifiedNs = originalStamp->modifiedNs;
    publish.write = m_environment.write;
    publish.verify = [&](int fd) { return readsBack(fd, *copy, request.format); };
    publish.beforePublish = [&]() -> std::optional<NewFileError> {
        // The stop is checked before the Trash is used, so a cancelled call does not move the file
        // in the way. ECANCELED is the mark by which the code below tells a cancellation from a
        // real write error.
        if (options.stop.stop_requested())
            return NewFileError{ECANCELED, {}};
        return trashFileInTheWay(*m_environment.trash, outputPath);
    };
    const std::expected<FileSnapshot, NewFileError> written =
        publishNewFile(outputPath, copy->data, publish);
    if (!written) {
        if (written.error().code == ECANCELED)
            return std::unexpected(PhotoCompressionFailure{std::nullopt, {}, true});
        return std::unexpected(PhotoCompressionFailure::system(written.error().message));
    }

    PhotoCompressionResult result;
    result.item = item;
    result.outputURL = QUrl::fromLocalFile(outputPath);
    result.originalSize = original.size();
    result.compressedSize = copy->data.size();
    result.originalStamp = originalStamp;
    result.copyStamp = *written;
    return result;
}

} // namespace orvanta
