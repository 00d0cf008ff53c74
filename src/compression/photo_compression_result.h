#pragma once

#include "common/new_file.h"
#include "model/photo_item.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanta {

// Why a photo was not compressed, for the cases that have a text of their own.
enum class PhotoCompressionError {
    noSourceFile,
    cannotLoadImage,
    cannotCreateCGImage,
    cannotCreateBitmapRep,
    compressionFailed,
    noSavings,
};

QString userMessage(PhotoCompressionError error);

// The error of one photo: one of the cases above, or a failure the system or a check reported
// in its own words (a full disk, a file in the way that the Trash refused, several images).
struct PhotoCompressionFailure {
    std::optional<PhotoCompressionError> code;
    QString message;        // the system's text when there is no code
    bool cancelled = false; // stopped before the copy got its name: nothing was written

    static PhotoCompressionFailure of(PhotoCompressionError error) { return {error, {}}; }
    static PhotoCompressionFailure system(QString text) { return {std::nullopt, std::move(text)}; }

    QString description() const { return code ? userMessage(*code) : message; }
    bool is(PhotoCompressionError error) const { return code == error; }
};

// The outcome of one photo.
struct PhotoCompressionResult {
    PhotoItem item;
    std::optional<QUrl> outputURL; // the file written; absent when nothing was
    std::int64_t originalSize = 0;
    std::int64_t compressedSize = 0;
    std::optional<PhotoCompressionFailure> error;
    // What the original was when it was read and what the copy was when it got its name, so
    // that nothing changed since is moved to the Trash behind it.
    std::optional<FileSnapshot> originalStamp;
    std::optional<FileSnapshot> copyStamp;

    bool isSuccess() const { return outputURL.has_value() && !error.has_value(); }
    bool isSkipped() const { return error && error->is(PhotoCompressionError::noSavings); }
};

} // namespace orvanta
