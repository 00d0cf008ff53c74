#pragma once

#include "compression/compression_result.h"
#include "compression/photo_compression_result.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanta {

// What a compression results sheet shows, for photos and for videos alike.
struct ResultsSheetRow {
    enum class Status { success, skipped, failed };
    QString fileName;
    Status status = Status::failed;
    std::int64_t originalSize = 0;
    std::int64_t compressedSize = 0;
    QString errorText;                 // skipped and failed rows: the error's text, or "Failed"
    std::optional<QString> outputPath; // successful rows

    std::int64_t saved() const { return std::max<std::int64_t>(0, originalSize - compressedSize); }
};

struct ResultsSheetContent {
    enum class Kind { photos, videos };
    Kind kind = Kind::photos;
    QList<ResultsSheetRow> rows;
    int successCount = 0;
    int skippedCount = 0;
    int failedCount = 0;
    std::int64_t totalSaved = 0;
    std::int64_t originalsSize = 0; // of the successful results

    static ResultsSheetContent of(const QList<PhotoCompressionResult>& results);
    static ResultsSheetContent of(const QList<CompressionResult>& results);

    bool headerIsWarning() const { return kind == Kind::photos && failedCount > 0; }
    QString headerSymbol() const;
    QString summaryLine() const;
    bool canMoveToTrash() const { return successCount > 0 && failedCount == 0; }
    bool canReveal() const { return successCount > 0; }
    QString trashToolTip() const; // empty while nothing failed
    QString confirmationTitle() const;
    QString confirmationMessage() const;
    QStringList copyPaths() const; // of the successful rows, in order
};

} // namespace orvanta
