/*
 * Measures SHA-256 hashing in two ways through HashingService, in one batch or file by file in a
 * sliding window, and asks openssl for the machine's own rate. The two hashing functions count
 * only files that produced a hash, so a result below the number of paths means some failed.
 */
#include "harness/sha256_reference.h"

#include "common/sliding_window.h"
#include "sources/hashing_service.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvanta::bench {

qsizetype hashAsADuplicateRun(const QStringList& paths)
{
    const HashingService service;
    QList<QUrl> urls;
    QList<qint64> sizes;
    // The two lists run in parallel: sizes[i] belongs to urls[i].
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
        sizes.append(QFileInfo(path).size());
    }
    qsizetype hashed = 0;
    HashingService::FileHashCalls calls;
    calls.hashed = [&](std::size_t, std::optional<QString> hash) { hashed += hash ? 1 : 0; };
    service.sha256OfFiles(urls, sizes, calls);
    return hashed;
}

qsizetype hashOneByOne(const QStringList& paths)
{
    const HashingService service;
    qsizetype hashed = 0;
    slidingWindow<std::optional<QString>>(
        static_cast<std::size_t>(paths.size()), HashingService::kFilesHashedAtOnce,
        [&](std::size_t i) {
            return service.sha256OfFile(QUrl::fromLocalFile(paths[static_cast<qsizetype>(i)]));
        },
        [&](std::size_t, std::optional<QString>&& hash) { hashed += hash ? 1 : 0; });
    return hashed;
}

double opensslSha256RateAllCores(int cores)
{
    QProcess openssl;
    openssl.start("openssl", {"speed", "-seconds", "3", "-bytes", "1048576", "-multi",
                              QString::number(cores), "-evp", "sha256"});
    // waitForFinished also returns false when openssl could not be started, so a missing program
    // ends here with 0.
    if (!openssl.waitForFinished(-1) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        return 0;
    // The last line reads "sha256  <thousands of bytes per second>k".
    const QList<QByteArray> lines = openssl.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> fields = lines.last().simplified().split(' ');
    if (fields.size() < 2 || fields.first() != "sha256" || !fields.last().endsWith('k'))
        return 0;
    // For example "2000000.00k" loses its k, reads as 2000000 and becomes 2,000,000,000 bytes per
    // second.
    QByteArray figure = fields.last();
    figure.chop(1);
    bool ok = false;
    const double rate = figure.toDouble(&ok) * 1000.0;
    return ok && rate > 0 ? rate : 0;
}

} // namespace orvanta::bench
