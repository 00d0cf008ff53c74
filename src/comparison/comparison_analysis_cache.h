#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>

namespace orvanta {

// The expensive results of photo analysis (image features, file content hashes, blur
// variances), kept between comparisons and between launches in one property list in the
// application's data folder. The file is read once, lazily; afterwards the tables in memory are
// the truth and every non-empty store rewrites the file atomically.
//
// Thread-safe: operations run one at a time, so a lookup never sees a half-merged table.
// They block while the file is read or written; call them from worker threads. No operation
// reports an error to its caller: an unreadable file means empty tables, an unwritable one a
// cache that lives in memory only, and the reason it could not be written is logged.
class ComparisonAnalysisCache {
public:
    static constexpr std::int64_t kDefaultMaxStoredBytes = 230'686'720; // 220 MiB
    static constexpr std::int64_t kCurrentVersion = 1;
    static inline const QString kFileName = QStringLiteral("comparison-analysis-cache.plist");

    // The tables, and exactly what the file holds.
    struct Storage {
        std::int64_t version = kCurrentVersion;
        QHash<QString, QByteArray> imageFeatures;
        QHash<QString, QString> fileHashes;
        std::optional<QHash<QString, double>> blurVariances; // absent until the first blur entry

        bool operator==(const Storage&) const = default;
    };

    // The process-wide instance.
    static ComparisonAnalysisCache& shared();

    // A separate cache over the same file; the shared instance is the one the application uses.
    // `filePath` replaces the usual location when not empty.
    explicit ComparisonAnalysisCache(std::int64_t maxStoredBytes = kDefaultMaxStoredBytes,
                                     QString filePath = {});

    ComparisonAnalysisCache(const ComparisonAnalysisCache&) = delete;
    ComparisonAnalysisCache& operator=(const ComparisonAnalysisCache&) = delete;

    // Lookups return the entries whose keys were asked for; keys not found are simply absent.
    QHash<QString, QByteArray> imageFeatures(const QStringList& keys);
    QHash<QString, QString> fileHashes(const QStringList& keys);
    QHash<QString, double> blurVariances(const QStringList& keys);

    // Stores merge into the table (a new value replaces an old one), drop everything when the
    // size estimate passes the limit, and rewrite the file. An empty map does nothing at all.
    void storeImageFeatures(const QHash<QString, QByteArray>& features);
    void storeFileHashes(const QHash<QString, QString>& hashes);
    void storeBlurVariances(const QHash<QString, double>& variances);

    std::int64_t maxStoredBytes() const { return m_maxStoredBytes; }
    bool isLoaded() const;

    // Where the file lives: "comparison-analysis-cache.plist" in the application's data folder,
    // created on demand. Empty when the folder cannot be made.
    static QString cacheFileURL();

    // The payload estimate that the size limit applies to: feature bytes, hash keys and texts in
    // UTF-8, and blur keys in UTF-8 plus 8 bytes per variance.
    static std::int64_t estimatedBytes(const Storage& storage);

    // The file format. decode() gives nothing for anything that is not a dictionary with
    // "version", "imageFeatures" and "fileHashes" of the right types; it drops blur variances
    // that are not finite and non-negative and hashes that are not SHA-256 texts.
    static std::optional<QByteArray> encode(const Storage& storage);
    static std::optional<Storage> decode(QByteArrayView bytes);

private:
    QString filePath() const;
    void loadIfNeeded();
    void trimIfNeeded();
    // Writes the tables to the file atomically; the error says why it could not.
    std::expected<void, QString> save();
    void saveOrWarn();

    const std::int64_t m_maxStoredBytes;
    const QString m_filePathOverride;
    mutable std::mutex m_mutex;
    Storage m_storage;
    bool m_isLoaded = false;
};

} // namespace orvanta
