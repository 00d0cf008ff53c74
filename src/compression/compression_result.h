#pragma once

#include "common/new_file.h"
#include "model/photo_item.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

namespace orvanta {

// Why a video was not compressed.
enum class CompressionError {
    noSourceFile,
    exportSessionCreationFailed,
    exportFailed,
    exportCancelled
};

QString userMessage(CompressionError error);

// The error of one video: a case above, or the exporter's or system's own text.
struct VideoCompressionFailure {
    std::optional<CompressionError> code;
    QString message;

    QString description() const { return code ? userMessage(*code) : message; }
};

// The outcome of one video.
struct CompressionResult {
    PhotoItem item;
    std::optional<QUrl> outputURL;
    std::int64_t originalSize = 0; // the item's recorded size
    std::int64_t compressedSize = 0;
    std::optional<VideoCompressionFailure> error;
    std::optional<FileSnapshot> originalStamp;
    std::optional<FileSnapshot> copyStamp;

    bool isSuccess() const { return outputURL.has_value() && !error.has_value(); }
};

} // namespace orvanta
