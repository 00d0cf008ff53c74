/*
 * Lists the stored rollback manifests as history rows while decoding only those whose file is new
 * or changed. summaries() compares each manifest's size and modification time with the index file,
 * decodes the misses through the store, writes the index back if it differs and sorts newest
 * first. load() settles interrupted runs, then builds on summaries() and adds whether the
 * destination is reachable and the run still going. The index is a mere cache: when it is
 * unreadable, the manifests are decoded again.
 */
#include "organizer/manifest_summary_index.h"

#include "organizer/rollback_service.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvanta {

namespace {

// Raise this when the layout of the entries changes: readIndex then ignores older files, and the
// next listing rebuilds them.
constexpr int kIndexVersion = 1;
constexpr std::int64_t kMaxIndexBytes = 64LL * 1024 * 1024;

// What identifies one state of a manifest file: a rewrite changes its size or its time.
struct FileKey {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileKey&, const FileKey&) = default;
};

// Joins seconds and nanoseconds into one number: 5 s and 20 ns give 5,000,000,020. The seconds are
// widened to 64 bits before multiplying.
FileKey keyOf(const ItemStatus& status)
{
    return {status.size, std::int64_t(status.modified.tv_sec) * 1'000'000'000 +
                             std::int64_t(status.modified.tv_nsec)};
}

// A summary or, for a file that does not decode, nothing: both are remembered.
struct Cached {
    FileKey key;
    std::optional<ManifestSummary> summary;
};

QJsonObject summaryJson(const ManifestSummary& summary)
{
    // The manifest's own format without its lists, so that the one decoder reads it back.
    RollbackManifest shell;
    shell.id = summary.id;
    shell.timestamp = summary.timestamp;
    shell.system = summary.system;
    shell.sourceFolder = summary.sourceFolder;
    shell.destinationFolder = summary.destinationFolder;
    shell.destinationVolume = summary.destinationVolume;
    QJsonObject object = toJson(shell);
    // The shell's move list is empty, so the count has to travel beside it. It is text because a
    // JSON number cannot hold every 64-bit value exactly.
    object.insert(u"moveCount"_s, QString::number(summary.moveCount));
    return object;
}

std::optional<ManifestSummary> summaryFromJson(const QJsonObject& object)
{
    auto shell = fromJson<RollbackManifest>(object);
    bool ok = false;
    const std::int64_t moves = object.value(u"moveCount"_s).toString().toLongLong(&ok);
    // A missing count reads as empty text and fails the conversion, so the entry is refused rather
    // than shown with zero moves.
    if (!shell || !ok || moves < 0)
        return std::nullopt;
    ManifestSummary summary = ManifestSummary::of(*shell);
    // `of` counted the shell's empty list, so the stored count replaces that zero.
    summary.moveCount = moves;
    return summary;
}

// Every failure to read the file as a whole ends in an empty index, which makes summaries() decode
// each manifest.
QHash<QString, Cached> readIndex(FileOps& ops, const QString& path)
{
    QHash<QString, Cached> index;
    auto bytes = ops.readRegularFile(path, kMaxIndexBytes);
    if (!bytes)
        return index;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    // A missing version reads as 0, which differs from the current one.
    if (!document.isObject() || document.object().value(u"version"_s).toInt() != kIndexVersion)
        return index;
    for (const QJsonValue& value : document.object().value(u"entries"_s).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString name = entry.value(u"name"_s).toString();
        bool sizeOk = false;
        bool timeOk = false;
        Cached cached;
        cached.key.size = entry.value(u"size"_s).toString().toLongLong(&sizeOk);
        cached.key.modifiedNs = entry.value(u"mtime"_s).toString().toLongLong(&timeOk);
        // Leaving an entry out is enough to repair it: its manifest then counts as new and is
        // decoded.
        if (name.isEmpty() || !sizeOk || !timeOk)
            continue;
        // A null summary is kept on purpose. It marks a manifest that did not decode, so the same
        // bad file is not tried again until it changes.
        const QJsonValue summary = entry.value(u"summary"_s);
        if (summary.isObject()) {
            cached.summary = summaryFromJson(summary.toObject());
            if (!cached.summary)
                continue; // a damaged entry: the manifest is decoded again
        }
        index.insert(name, std::move(cached));
    }
    return index;
}

// Each of `names` has to be a key of `index`; summaries() fills both side by side. The list gives
// the entries the folder's listing order, which a hash would lose.
QByteArray indexBytes(const QStringList& names, const QHash<QString, Cached>& index)
{
    QJsonArray entries;
    for (const QString& name : names) {
        const Cached& cached = index[name];
        QJsonObject entry{{u"name"_s, name},
                          {u"size"_s, QString::number(cached.key.size)},
                          {u"mtime"_s, QString::number(cached.key.modifiedNs)}};
        entry.insert(u"summary"_s,
                     cached.summary ? QJsonValue(summaryJson(*cached.summary)) : QJsonValue());
        entries.append(entry);
    }
    return QJsonDocument(QJsonObject{{u"version"_s, kIndexVersion}, {u"entries"_s, entries}})
        .toJson(QJsonDocument::Compact);
}

// An address that is not a local file gives an empty path, which destinationReachable reports as
// not reachable.
QString localPath(const QUrl& url)
{
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

} // namespace

ManifestSummary ManifestSummary::of(const RollbackManifest& manifest)
{
    return {manifest.id,
            manifest.timestamp,
            manifest.system,
            manifest.sourceFolder,
            manifest.destinationFolder,
            manifest.moves.size(),
            manifest.destinationVolume};
}

bool destinationReachable(FileOps& ops, const ManifestSummary& summary)
{
    const QString path = localPath(summary.destinationFolder);
    if (path.isEmpty() || !ops.followedStatus(path))
        return false;
    // Without a recorded volume, the existence of the path is enough.
    return !summary.destinationVolume || ops.volumeOf(path) == *summary.destinationVolume;
}

ManifestSummaryIndex::ManifestSummaryIndex(const RollbackService& store)
    : m_store(store)
{
}

QList<ManifestSummaryIndex::Stored> ManifestSummaryIndex::summaries() const
{
    m_decoded = 0;
    FileOps& ops = m_store.fileOps();
    const QString folder = m_store.rollbackDirectory();
    auto names = ops.listFolder(folder);
    if (!names)
        return {};

    const QString indexPath = folder + u'/' + QString::fromLatin1(kFileName);
    const QHash<QString, Cached> old = readIndex(ops, indexPath);
    QHash<QString, Cached> current;
    QStringList listed;
    bool changed = false;
    QList<Stored> stored;
    for (const QString& name : std::as_const(*names)) {
        // The index ends in ".json" as well; its leading dot keeps it from being read as a
        // manifest.
        if (name.startsWith(u'.') || !name.endsWith(u".json"_s))
            continue;
        const QString path = folder + u'/' + name;
        auto status = ops.status(path);
        if (!status || !status->isRegular())
            continue;
        // The key is taken before decoding. If the file is rewritten in between, the older key is
        // stored and the next listing sees a mismatch and decodes it again.
        Cached cached{keyOf(*status), std::nullopt};
        if (const auto found = old.constFind(name);
            found != old.constEnd() && found->key == cached.key) {
            cached.summary = found->summary;
        } else {
            changed = true;
            ++m_decoded;
            if (auto manifest = m_store.readManifestFile(path))
                cached.summary = ManifestSummary::of(*manifest);
        }
        current.insert(name, cached);
        listed.append(name);
        if (cached.summary)
            stored.append({name, *cached.summary});
    }
    // The size comparison catches deletions: with three old entries, one manifest gone and two
    // unchanged, `changed` stays false but 2 differs from 3. A failed write costs only repeated
    // decoding.
    if (changed || current.size() != old.size())
        (void)ops.writeFileAtomically(indexPath, indexBytes(listed, current));

    std::stable_sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) {
        return a.summary.timestamp > b.summary.timestamp;
    });
    return stored;
}

QList<HistoryEntry> ManifestSummaryIndex::load() const
{
    // Comes before the listings, so that they see whatever settling the runs leaves in the folder.
    m_store.recoverInterruptedRuns();
    FileOps& ops = m_store.fileOps();
    auto names = ops.listFolder(m_store.rollbackDirectory());
    if (!names)
        return {};
    // Looking for the journal by name first spares the isExecutionHeld call for manifests without
    // one. "a.json" belongs to "a.journal"; the five characters cut off below are ".json", which
    // summaries() has made sure of.
    QSet<QString> journals;
    for (const QString& name : std::as_const(*names))
        if (name.endsWith(u".journal"_s))
            journals.insert(name);

    QList<HistoryEntry> entries;
    // Many rows share a destination: each is looked at once per load.
    QHash<QString, bool> reachableByFolder;
    for (const auto& [name, summary] : summaries()) {
        HistoryEntry entry;
        entry.summary = summary;
        // The volume is part of the key because two runs may share a folder path but have recorded
        // different volumes, and so differ in reachability.
        const QString reachKey = entry.summary.destinationFolder.toString() + u'|' +
                                 entry.summary.destinationVolume.value_or(QString());
        auto reach = reachableByFolder.constFind(reachKey);
        if (reach == reachableByFolder.constEnd())
            reach = reachableByFolder.insert(reachKey, destinationReachable(ops, entry.summary));
        entry.reachable = *reach;
        // Only a manifest with a journal beside it can have its organisation still running.
        entry.inProgress = journals.contains(name.chopped(5) + u".journal"_s) &&
                           m_store.isExecutionHeld(entry.summary.id);
        entries.append(std::move(entry));
    }
    return entries;
}

} // namespace orvanta
