/*
 * Turns the results of a photo or video run into the rows, totals and texts of one sheet. Each of
 * the two factories makes rows with rowOf and then calls tally once; the text methods read only
 * the finished content. Photos can end up skipped as well as failed, while videos without success
 * count as failed, and several texts differ by kind for that and for wording.
 */
#include "compression/results_summary.h"

#include "common/byte_count_formatter.h"
#include "common/plural.h"

#include <QFileInfo>

namespace orvanta {

namespace {

// Works for any result type that offers item, sizes, isSuccess, error and outputURL. A new row
// starts as failed, so only success sets the status here.
template <class Result>
ResultsSheetRow rowOf(const Result& result)
{
    ResultsSheetRow row;
    row.fileName = result.item.fileName;
    row.originalSize = result.originalSize;
    row.compressedSize = result.compressedSize;
    if (result.isSuccess()) {
        row.status = ResultsSheetRow::Status::success;
        // Dereferenced without a check: isSuccess must imply that outputURL is present.
        row.outputPath = result.outputURL->toLocalFile();
        return row;
    }
    row.errorText = result.error ? result.error->description() : QStringLiteral("Failed");
    // An error may describe itself with an empty text, and the row would then show no reason at
    // all.
    if (row.errorText.isEmpty())
        row.errorText = QStringLiteral("Failed");
    return row;
}

// Adds to the counters rather than setting them, so it must run once per content, after the
// statuses are final. A success going from 1000 to 400 bytes adds 600 to totalSaved and 1000 to
// originalsSize; skipped and failed rows add no bytes.
void tally(ResultsSheetContent& content)
{
    for (const ResultsSheetRow& row : std::as_const(content.rows)) {
        switch (row.status) {
        case ResultsSheetRow::Status::success:
            ++content.successCount;
            content.totalSaved += row.saved();
            content.originalsSize += row.originalSize;
            break;
        case ResultsSheetRow::Status::skipped:
            ++content.skippedCount;
            break;
        case ResultsSheetRow::Status::failed:
            ++content.failedCount;
            break;
        }
    }
}

} // namespace

ResultsSheetContent ResultsSheetContent::of(const QList<PhotoCompressionResult>& results)
{
    ResultsSheetContent content;
    content.kind = Kind::photos;
    for (const PhotoCompressionResult& result : results) {
        ResultsSheetRow row = rowOf(result);
        // This must come before tally: a skipped photo left as failed would raise failedCount,
        // which turns the header into a warning and makes canMoveToTrash false.
        if (row.status != ResultsSheetRow::Status::success && result.isSkipped())
            row.status = ResultsSheetRow::Status::skipped;
        content.rows.append(std::move(row));
    }
    tally(content);
    return content;
}

ResultsSheetContent ResultsSheetContent::of(const QList<CompressionResult>& results)
{
    ResultsSheetContent content;
    content.kind = Kind::videos;
    for (const CompressionResult& result : results)
        content.rows.append(rowOf(result));
    tally(content);
    return content;
}

QString ResultsSheetContent::headerSymbol() const
{
    return headerIsWarning() ? QStringLiteral("exclamationmark.circle.fill")
                             : QStringLiteral("checkmark.circle.fill");
}

QString ResultsSheetContent::summaryLine() const
{
    const QString saved = ByteCountFormatter::string(totalSaved);
    if (kind == Kind::videos)
        return QStringLiteral("%1 compressed · %2 saved")
            .arg(counted(successCount, u"video", u"videos"), saved);
    // The count goes in first and is plain digits, so the second arg call finds only the %2 marker
    // left to replace.
    QString line = QStringLiteral("%1 compressed · %2 saved").arg(successCount).arg(saved);
    if (skippedCount > 0)
        line += QStringLiteral(" · %1 skipped (already optimised)").arg(skippedCount);
    return line;
}

QString ResultsSheetContent::trashToolTip() const
{
    // An empty tip does not mean the move is possible: when every photo was skipped, nothing
    // failed, yet canMoveToTrash is false for want of a success.
    if (failedCount == 0)
        return {};
    return kind == Kind::photos
               ? QStringLiteral("Some compressions failed — review before deleting originals")
               : QStringLiteral(
                     "Some compressions failed — review failures before deleting originals");
}

QString ResultsSheetContent::confirmationTitle() const
{
    // successCount doubles as the number of originals, since each successful row stands for one.
    return QStringLiteral("Move %1 to Trash?")
        .arg(counted(successCount, u"original", u"originals"));
}

QString ResultsSheetContent::confirmationMessage() const
{
    const QString size = ByteCountFormatter::string(originalsSize);
    if (kind == Kind::photos)
        return QStringLiteral(
                   "This will move %1 of originals to Trash. Compressed copies remain in "
                   "place and are recoverable from Trash if needed.")
            .arg(size);
    return QStringLiteral("This will move %1 of original files to the Trash. Compressed copies "
                          "will remain in their place. You can recover originals from the Trash "
                          "if needed.")
        .arg(size);
}

QStringList ResultsSheetContent::copyPaths() const
{
    QStringList paths;
    // Only successful rows carry a path, so testing for it also filters by status.
    for (const ResultsSheetRow& row : rows)
        if (row.outputPath)
            paths.append(*row.outputPath);
    return paths;
}

} // namespace orvanta
