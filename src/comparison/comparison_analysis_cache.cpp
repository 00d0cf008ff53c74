/*
 * Keeps image features, file hashes and blur measures in three keyed tables, held in memory and
 * written to one binary property list. Each lookup or store takes the mutex, makes sure the file
 * has been read once, and then works on `m_storage`; a store goes on to merge, trim and rewrite
 * the whole file. The load, trim and save helpers take no lock themselves, so their caller must
 * hold it. A file is accepted as a whole or not at all: when it cannot be read or decoded, or
 * carries another version, the tables start empty.
 */
#include "comparison/comparison_analysis_cache.h"

#include "common/app_paths.h"
#include "common/atomic_file.h"
#include "platform/property_list.h"

#include <QFile>
#include <QtGlobal>

#include <cmath>

namespace orvanta {

namespace {

// These strings are the file's format, shared by `encode` and `decode`. Changing one of the first
// three makes `decode` reject files already written; changing the last makes it overlook their
// blur table.
const QString kVersionKey = QStringLiteral("version");
const QString kImageFeaturesKey = QStringLiteral("imageFeatures");
const QString kFileHashesKey = QStringLiteral("fileHashes");
const QString kBlurVariancesKey = QStringLiteral("blurVariances");

// A file far beyond the size limit is not one this cache wrote.
constexpr qint64 kMaxFileSize = qint64(2) << 30;

// UTF-8 length of UTF-16 text without converting it (an unpaired surrogate becomes U+FFFD).
std::int64_t utf8Length(QStringView text)
{
    // Examples: "a" counts 1, "é" (U+00E9) 2, "€" (U+20AC) 3, and an emoji stored as a surrogate
    // pair 4.
    std::int64_t length = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            length += 4;
            // The low surrogate is already part of the 4 bytes; without the skip it would add
            // another 3.
            ++i;
        } else {
            length += 3;
        }
    }
    return length;
}

// Accepts exactly 64 lower-case hexadecimal digits; upper-case digits are refused, so a hash has a
// single spelling and can be compared as text.
bool isSha256Text(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// A key without an entry is simply missing from the result, which is how the caller learns what it
// still has to compute. A key listed twice gives one entry. `T` cannot be deduced from the
// arguments and has to be named in the call.
template <class T, class Table>
QHash<QString, T> lookUp(const Table& table, const QStringList& keys)
{
    QHash<QString, T> result;
    result.reserve(keys.size());
    for (const QString& key : keys) {
        const auto it = table.constFind(key);
        if (it != table.constEnd())
            result.insert(key, it.value());
    }
    return result;
}

// An entry under an existing key replaces the old value; the table's other entries stay.
template <class Table>
void merge(Table& table, const Table& entries)
{
    table.reserve(table.size() + entries.size());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        table.insert(it.key(), it.value());
}

} // namespace

ComparisonAnalysisCache& ComparisonAnalysisCache::shared()
{
    static ComparisonAnalysisCache instance;
    return instance;
}

// Reads nothing yet: the file is first opened by a lookup or a non-empty store. An empty
// `filePath` selects the default location.
ComparisonAnalysisCache::ComparisonAnalysisCache(std::int64_t maxStoredBytes, QString filePath)
    : m_maxStoredBytes(maxStoredBytes)
    , m_filePathOverride(std::move(filePath))
{
}

// True once a load has been attempted, even if it failed and left the tables empty. Asking does
// not start a load.
bool ComparisonAnalysisCache::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_isLoaded;
}

QHash<QString, QByteArray> ComparisonAnalysisCache::imageFeatures(const QStringList& keys)
{
    // The lock spans the load as well, so of two threads arriving first, one reads the file while
    // the other waits for the finished tables.
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    return lookUp<QByteArray>(m_storage.imageFeatures, keys);
}

QHash<QString, QString> ComparisonAnalysisCache::fileHashes(const QStringList& keys)
{
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    return lookUp<QString>(m_storage.fileHashes, keys);
}

QHash<QString, double> ComparisonAnalysisCache::blurVariances(const QStringList& keys)
{
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    // The blur table is optional in the file; its absence counts as no hits.
    if (!m_storage.blurVariances)
        return {};
    return lookUp<double>(*m_storage.blurVariances, keys);
}

void ComparisonAnalysisCache::storeImageFeatures(const QHash<QString, QByteArray>& features)
{
    // With nothing to add, this avoids both the load and a rewrite of the file.
    if (features.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    // The load must come before the merge: saving writes all of `m_storage`, so without it the
    // file's earlier entries would be lost.
    loadIfNeeded();
    merge(m_storage.imageFeatures, features);
    // Trimming before saving keeps the file in step with memory; after an overflow the emptied
    // tables are what gets written.
    trimIfNeeded();
    saveOrWarn();
}

void ComparisonAnalysisCache::storeFileHashes(const QHash<QString, QString>& hashes)
{
    if (hashes.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    merge(m_storage.fileHashes, hashes);
    trimIfNeeded();
    saveOrWarn();
}

void ComparisonAnalysisCache::storeBlurVariances(const QHash<QString, double>& variances)
{
    if (variances.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    if (!m_storage.blurVariances)
        m_storage.blurVariances.emplace();
    merge(*m_storage.blurVariances, variances);
    trimIfNeeded();
    saveOrWarn();
}

QString ComparisonAnalysisCache::cacheFileURL()
{
    return AppPaths::dataFile(kFileName);
}

QString ComparisonAnalysisCache::filePath() const
{
    return m_filePathOverride.isEmpty() ? cacheFileURL() : m_filePathOverride;
}

void ComparisonAnalysisCache::loadIfNeeded()
{
    if (m_isLoaded)
        return;
    // Set before reading so that a failed read is never retried.
    m_isLoaded = true;
    const QString path = filePath();
    if (path.isEmpty())
        return;
    // A file that does not exist yet fails to open and leaves the cache empty. The size is checked
    // before `readAll` so that an enormous file is never pulled into memory.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize)
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    auto decoded = decode(bytes);
    if (!decoded || decoded->version != kCurrentVersion)
        return;
    m_storage = std::move(*decoded);
}

// An estimate that leaves out container and encoding overhead. Features count by their values
// alone, hashes and blur measures with their keys: under a 40-character ASCII key, a 64-digit hash
// counts 104 bytes and a blur measure 48, 8 of them for the double.
std::int64_t ComparisonAnalysisCache::estimatedBytes(const Storage& storage)
{
    std::int64_t features = 0;
    for (const QByteArray& value : storage.imageFeatures)
        features += value.size();
    std::int64_t hashes = 0;
    for (auto it = storage.fileHashes.constBegin(); it != storage.fileHashes.constEnd(); ++it)
        hashes += utf8Length(it.key()) + utf8Length(it.value());
    std::int64_t blur = 0;
    if (storage.blurVariances) {
        for (auto it = storage.blurVariances->constBegin(); it != storage.blurVariances->constEnd();
             ++it)
            blur += utf8Length(it.key()) + 8;
    }
    return hashes + features + blur;
}

// A total exactly at the limit is kept.
void ComparisonAnalysisCache::trimIfNeeded()
{
    // No eviction by age: past the limit everything goes, the entries just merged included.
    if (estimatedBytes(m_storage) > m_maxStoredBytes)
        m_storage = Storage{};
}

// Encodes every table on each call, so the cost follows the size of the whole cache, not of the
// latest addition. Failures come back as text and leave `m_storage` untouched.
std::expected<void, QString> ComparisonAnalysisCache::save()
{
    const QString path = filePath();
    if (path.isEmpty())
        return std::unexpected(
            QStringLiteral("The application's data folder could not be created."));
    const auto bytes = encode(m_storage);
    if (!bytes)
        return std::unexpected(QStringLiteral("The tables could not be encoded."));
    if (const auto written = writeFileAtomically(path, *bytes); !written)
        return std::unexpected(QStringLiteral("“%1”: %2").arg(path, written.error()));
    return {};
}

void ComparisonAnalysisCache::saveOrWarn()
{
    // The tables in memory stay valid either way; the next store tries the file again.
    if (const auto saved = save(); !saved)
        qWarning("The comparison analysis cache was not written. %s",
                 qUtf8Printable(saved.error()));
}

// Builds a root dictionary with the version and one nested dictionary per table. `QHash` has no
// fixed iteration order, so equal tables may give files that differ in entry order.
std::optional<QByteArray> ComparisonAnalysisCache::encode(const Storage& storage)
{
    PropertyListValue::Dictionary features;
    features.reserve(std::size_t(storage.imageFeatures.size()));
    for (auto it = storage.imageFeatures.constBegin(); it != storage.imageFeatures.constEnd(); ++it)
        features.emplace_back(it.key(), PropertyListValue(it.value()));

    PropertyListValue::Dictionary hashes;
    hashes.reserve(std::size_t(storage.fileHashes.size()));
    for (auto it = storage.fileHashes.constBegin(); it != storage.fileHashes.constEnd(); ++it)
        hashes.emplace_back(it.key(), PropertyListValue(it.value()));

    PropertyListValue::Dictionary root;
    root.emplace_back(kVersionKey, PropertyListValue(storage.version));
    root.emplace_back(kImageFeaturesKey, PropertyListValue(std::move(features)));
    root.emplace_back(kFileHashesKey, PropertyListValue(std::move(hashes)));
    // Without a blur table the key is left out, so that `decode` can tell an absent table from an
    // empty one.
    if (storage.blurVariances) {
        PropertyListValue::Dictionary blur;
        blur.reserve(std::size_t(storage.blurVariances->size()));
        for (auto it = storage.blurVariances->constBegin(); it != storage.blurVariances->constEnd();
             ++it)
            blur.emplace_back(it.key(), PropertyListValue(it.value()));
        root.emplace_back(kBlurVariancesKey, PropertyListValue(std::move(blur)));
    }
    return writeBinaryPropertyList(PropertyListValue(std::move(root)));
}

// Reverses `encode`. A missing required table or a value of the wrong type rejects the whole file,
// whereas a hash or measure of the right type with an unusable value loses only its own entry. The
// version is returned unchecked; `loadIfNeeded` compares it.
std::optional<ComparisonAnalysisCache::Storage>
ComparisonAnalysisCache::decode(QByteArrayView bytes)
{
    const auto root = readPropertyList(bytes);
    if (!root || !root->asDictionary())
        return std::nullopt;
    const PropertyListValue* version = root->find(kVersionKey);
    const PropertyListValue* features = root->find(kImageFeaturesKey);
    const PropertyListValue* hashes = root->find(kFileHashesKey);
    const PropertyListValue* blur = root->find(kBlurVariancesKey);
    // Only the blur table may be missing, but if present it must be a dictionary too.
    if (!version || !version->toInteger() || !features || !features->asDictionary() || !hashes ||
        !hashes->asDictionary() || (blur && !blur->asDictionary()))
        return std::nullopt;

    Storage storage;
    storage.version = *version->toInteger();

    storage.imageFeatures.reserve(qsizetype(features->asDictionary()->size()));
    for (const auto& [key, value] : *features->asDictionary()) {
        auto data = value.toData();
        if (!data)
            return std::nullopt;
        storage.imageFeatures.insert(key, std::move(*data));
    }

    storage.fileHashes.reserve(qsizetype(hashes->asDictionary()->size()));
    for (const auto& [key, value] : *hashes->asDictionary()) {
        auto text = value.toString();
        if (!text)
            return std::nullopt;
        // Equal hashes make files "identical"; a damaged entry must not vouch for that.
        if (isSha256Text(*text))
            storage.fileHashes.insert(key, std::move(*text));
    }

    if (blur) {
        QHash<QString, double> variances;
        variances.reserve(qsizetype(blur->asDictionary()->size()));
        for (const auto& [key, value] : *blur->asDictionary()) {
            std::optional<double> number = value.toReal();
            if (!number) {
                // Whole numbers stored as integers are accepted as well: 12 is read as 12.0.
                const auto integer = value.toInteger();
                if (!integer)
                    return std::nullopt;
                number = double(*integer);
            }
            // A variance is a finite, non-negative number; anything else would poison the
            // sharpness scores it feeds.
            if (std::isfinite(*number) && *number >= 0)
                variances.insert(key, *number);
        }
        // Set even when every entry was dropped, which gives an empty table, not an absent one.
        storage.blurVariances = std::move(variances);
    }
    return storage;
}

} // namespace orvanta
