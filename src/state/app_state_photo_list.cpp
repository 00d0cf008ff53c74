// The photo list's membership: adding under the single-source rule, removing and clearing.
#include "state/app_state.h"

#include "common/observable.h"
#include "common/parallel_chunks.h"
#include "common/plural.h"
#include "sources/thumbnail_cache.h"

#include <QThreadPool>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

namespace orvanta {

namespace {
PhotoSource sourceOf(const PhotoItem& item)
{
    return item.isFromLibrary ? PhotoSource::photosLibrary : PhotoSource::files;
}
} // namespace

const PhotoItem* AppState::photoWithID(const QString& id) const
{
    const auto position = photoPosition(id);
    return position ? &m_photos.at(*position) : nullptr;
}

std::optional<PhotoSource> AppState::currentSource() const
{
    if (m_photos.isEmpty())
        return std::nullopt;
    return sourceOf(m_photos.first());
}

QString AppState::sourceMismatchText(PhotoSource sourceInForce, qsizetype refusedCount)
{
    return QStringLiteral(
               "Orvanta can only scan one source at a time. Your current scan is using ") +
           (sourceInForce == PhotoSource::files ? QStringLiteral("files")
                                                : QStringLiteral("Photos Library")) +
           QStringLiteral(", so ") + counted(refusedCount, u"item", u"items") +
           QStringLiteral(" from another source ") + nounFor(refusedCount, u"was", u"were") +
           QStringLiteral(
               " not added. Clear the current scan first if you want to switch sources.");
}

FileIdentity AppState::identityOf(const PhotoItem& item)
{
    return item.fileURL ? FileIdentity::of(*item.fileURL) : FileIdentity{};
}

const FileURLSet& AppState::photoURLIndex() const
{
    // Made from the listed paths when asked for: the dedup test needs no URL, and making and
    // hashing a URL for each of a long import's files cost more than the rest of adding them.
    if (!m_photoURLIndex) {
        FileURLSet urls;
        urls.reserve(m_listedPaths.size());
        for (const QString& path : m_listedPaths)
            urls.insert(path.startsWith(u'/') ? QUrl::fromLocalFile(path) : QUrl(path));
        m_photoURLIndex = std::move(urls);
    }
    return *m_photoURLIndex;
}

void AppState::rebuildDedupIndexes()
{
    PhotoIDSet ids;
    QSet<QString> paths;
    m_listedFiles.clear();
    m_photoInodeIndex.clear();
    ids.reserve(m_photos.size());
    for (const PhotoItem& item : std::as_const(m_photos)) {
        ids.insert(item.id);
        if (!item.fileURL)
            continue;
        const FileIdentity identity = identityOf(item);
        paths.insert(identity.path);
        if (identity.inode)
            m_photoInodeIndex.insert(*identity.inode);
        m_listedFiles.insert(item.id, {identity});
    }
    m_dedupIndexesStale = false;
    if (setObservable(m_photoIDIndex, std::move(ids)))
        Q_EMIT photoIDIndexChanged();
    if (paths != m_listedPaths) {
        m_listedPaths = std::move(paths);
        m_photoURLIndex.reset();
        Q_EMIT photoURLIndexChanged();
    }
}

QList<FileIdentity> AppState::identitiesOf(const PhotoList& items,
                                           const QList<FileIdentity>& identities)
{
    if (identities.size() == items.size())
        return identities;
    // Each costs a few system calls; they overlap across cores.
    QList<FileIdentity> found(items.size());
    inParallelChunks(std::size_t(items.size()), 512, [&](std::size_t from, std::size_t to) {
        for (auto k = qsizetype(from); k < qsizetype(to); ++k)
            if (items.at(k).fileURL)
                found[k] = identityOf(items.at(k));
    });
    return found;
}

AppState::NewFiles AppState::listNewFiles(const PhotoList& items,
                                          const QList<FileIdentity>& identities,
                                          const std::vector<qsizetype>& accepted,
                                          DedupIndexes indexes)
{
    // A file is listed once whatever path spelling reaches it (symlinked folder, "/./", percent
    // forms, hard link), also within one call: it is known by its canonical path and inode.
    const qsizetype grown = indexes.ids.size() + qsizetype(accepted.size());
    indexes.ids.reserve(grown);
    indexes.paths.reserve(grown);
    indexes.listedFiles.reserve(grown);
    NewFiles found;
    found.positions.reserve(accepted.size());
    // Each key is hashed once on the common road (a new file): inserted at once, and taken out
    // again in the rare case a later test refuses the item.
    for (const qsizetype position : accepted) {
        const PhotoItem& item = items.at(position);
        const qsizetype listedIDs = indexes.ids.size();
        indexes.ids.insert(item.id);
        if (indexes.ids.size() == listedIDs)
            continue;
        if (item.fileURL) {
            const FileIdentity& identity = identities.at(position);
            if (identity.inode && indexes.inodes.contains(*identity.inode)) {
                indexes.ids.remove(item.id);
                continue;
            }
            const qsizetype listedPaths = indexes.paths.size();
            indexes.paths.insert(identity.path);
            if (indexes.paths.size() == listedPaths) {
                indexes.ids.remove(item.id);
                continue;
            }
            if (identity.inode)
                indexes.inodes.insert(*identity.inode);
            indexes.listedFiles.insert(item.id, {identity});
            found.filesAdded = true;
        }
        found.positions.push_back(position);
    }
    return found;
}

qsizetype AppState::addPhotos(const PhotoList& items)
{
    return addPhotos(items, {});
}

qsizetype AppState::addPhotos(const PhotoList& items, const QList<FileIdentity>& identities)
{
    if (items.isEmpty())
        return 0;
    return addIdentifiedPhotos(items, identitiesOf(items, identities));
}

AppState::PreparedPhotos AppState::preparePhotos(PhotoList items,
                                                 const QList<FileIdentity>& identities)
{
    PreparedPhotos prepared;
    prepared.m_identities = identitiesOf(items, identities);
    if (!items.isEmpty() && !listAllAtOnce(items, prepared)) {
        prepared.m_ids.clear();
        prepared.m_paths.clear();
        prepared.m_inodes.clear();
        prepared.m_listedFiles.clear();
        prepared.m_positions.clear();
        if (!prepared.m_oneSource) {
            // Added the long way, as the source in force decides what is refused.
            prepared.m_items = std::move(items);
            return prepared;
        }
        std::vector<qsizetype> all(std::size_t(items.size()));
        std::iota(all.begin(), all.end(), qsizetype(0));
        const NewFiles found = listNewFiles(
            items, prepared.m_identities, all,
            {prepared.m_ids, prepared.m_paths, prepared.m_inodes, prepared.m_listedFiles});
        prepared.m_listed.reserve(qsizetype(found.positions.size()));
        for (const qsizetype position : found.positions)
            prepared.m_listed.append(items.at(position));
        // Ids are unique once listed.
        prepared.m_positions.reserve(prepared.m_listed.size());
        for (qsizetype i = 0; i < prepared.m_listed.size(); ++i)
            prepared.m_positions.insert(prepared.m_listed.at(i).id, i);
    }
    prepared.m_items = std::move(items);
    return prepared;
}

bool AppState::listAllAtOnce(const PhotoList& items, PreparedPhotos& prepared)
{
    // Usually nothing in an import repeats: the indexes are then filled side by side, and when
    // none came out short (no id, path or inode twice) they are exactly what adding the items
    // one by one gives. Each task starts at another part of the list, so that two rarely copy
    // one string at once (its reference count would bounce between cores).
    const qsizetype count = items.size();
    const QList<FileIdentity>& identities = prepared.m_identities;
    const auto inTurn = [count](int part, const auto& step) {
        const qsizetype start = count * part / 5;
        for (qsizetype i = start; i < count; ++i)
            step(i);
        for (qsizetype i = 0; i < start; ++i)
            step(i);
    };
    qsizetype withFile = 0;
    qsizetype withInode = 0;
    sideBySide({
        [&] {
            prepared.m_ids.reserve(count);
            inTurn(0, [&](qsizetype i) { prepared.m_ids.insert(items.at(i).id); });
        },
        [&] {
            prepared.m_listedFiles.reserve(count);
            inTurn(1, [&](qsizetype i) {
                if (items.at(i).fileURL)
                    prepared.m_listedFiles.insert(items.at(i).id, {identities.at(i)});
            });
        },
        [&] {
            prepared.m_paths.reserve(count);
            inTurn(2, [&](qsizetype i) {
                if (items.at(i).fileURL)
                    prepared.m_paths.insert(identities.at(i).path);
            });
        },
        [&] {
            prepared.m_positions.reserve(count);
            inTurn(3, [&](qsizetype i) { prepared.m_positions.insert(items.at(i).id, i); });
        },
        [&] {
            prepared.m_inodes.reserve(count);
            const PhotoSource source = sourceOf(items.first());
            for (qsizetype i = 0; i < count; ++i) {
                if (sourceOf(items.at(i)) != source)
                    prepared.m_oneSource = false;
                if (!items.at(i).fileURL)
                    continue;
                ++withFile;
                if (const std::optional<FileInode>& inode = identities.at(i).inode) {
                    ++withInode;
                    prepared.m_inodes.insert(*inode);
                }
            }
        },
    });
    if (!prepared.m_oneSource || prepared.m_ids.size() != count ||
        prepared.m_paths.size() != withFile || prepared.m_inodes.size() != withInode)
        return false;
    prepared.m_listed = items;
    return true;
}

qsizetype AppState::addPhotos(PreparedPhotos prepared)
{
    if (prepared.m_items.isEmpty())
        return 0;
    if (m_dedupIndexesStale || m_photoIDIndex.size() != m_photos.size())
        rebuildDedupIndexes();
    if (!m_photos.isEmpty() || !prepared.m_oneSource)
        return addIdentifiedPhotos(prepared.m_items, prepared.m_identities);

    // Into an empty list, of one source: the list and its indexes are what the preparation
    // worked out.
    m_photoIDIndex = std::move(prepared.m_ids);
    m_listedPaths = std::move(prepared.m_paths);
    m_photoInodeIndex = std::move(prepared.m_inodes);
    m_listedFiles = std::move(prepared.m_listedFiles);
    m_photoURLIndex.reset();
    Q_EMIT photoIDIndexChanged();
    if (!m_listedPaths.isEmpty())
        Q_EMIT photoURLIndexChanged();
    m_photos = std::move(prepared.m_listed);
    m_markIndex.photosListed(std::move(prepared.m_positions));
    announcePhotos();
    photosAdded();
    return m_photos.size();
}

qsizetype AppState::addIdentifiedPhotos(const PhotoList& items,
                                        const QList<FileIdentity>& identities)
{
    const PhotoSource inForce = currentSource().value_or(sourceOf(items.first()));
    std::vector<qsizetype> accepted; // positions in `items`
    accepted.reserve(std::size_t(items.size()));
    qsizetype refused = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (sourceOf(items.at(i)) == inForce)
            accepted.push_back(i);
        else
            ++refused;
    }
    if (refused > 0)
        setSourceMismatchMessage(sourceMismatchText(inForce, refused));
    if (accepted.empty())
        return 0;

    if (m_dedupIndexesStale || m_photoIDIndex.size() != m_photos.size())
        rebuildDedupIndexes();
    const NewFiles found =
        listNewFiles(items, identities, accepted,
                     {m_photoIDIndex, m_listedPaths, m_photoInodeIndex, m_listedFiles});
    if (found.positions.empty())
        return 0;
    Q_EMIT photoIDIndexChanged();
    if (found.filesAdded) {
        m_photoURLIndex.reset();
        Q_EMIT photoURLIndexChanged();
    }

    const qsizetype firstNew = m_photos.size();
    if (m_photos.isEmpty() && qsizetype(found.positions.size()) == items.size()) {
        m_photos = items; // the whole list, shared rather than copied
    } else {
        m_photos.reserve(firstNew + qsizetype(found.positions.size()));
        for (const qsizetype position : found.positions)
            m_photos.append(items.at(position));
    }
    m_markIndex.photosAppended(m_photos, firstNew);
    announcePhotos();
    photosAdded();
    return qsizetype(found.positions.size());
}

void AppState::photosAdded()
{
    // What was computed from the previous list no longer describes it.
    if (m_cleanupSummary)
        setCleanupSummary(std::nullopt);
    if (!m_groups.isEmpty()) {
        setGroups({});
        setActiveResultGroupID(std::nullopt);
    }
    if (!m_blurScores.isEmpty())
        setBlurScores({});
    if (!m_locationClusters.isEmpty())
        setLocationClusters({});
}

void AppState::removePhotos(const PhotoIDSet& ids)
{
    // The keys the removed files were indexed under; the files themselves may be gone by now.
    // Looked up by id: a few photos often leave a long list.
    QList<std::pair<QString, std::optional<FileInode>>> fileKeys;
    std::vector<qsizetype> removedPositions;
    removedPositions.reserve(static_cast<std::size_t>(ids.size()));
    for (const QString& id : ids) {
        const auto position = m_markIndex.photoPosition(m_photos, id);
        if (!position)
            continue;
        removedPositions.push_back(*position);
        const PhotoItem& item = m_photos.at(*position);
        if (!item.fileURL)
            continue;
        const auto known = m_listedFiles.constFind(item.id);
        const FileIdentity identity =
            known != m_listedFiles.cend() ? known->identity : identityOf(item);
        fileKeys.append({identity.path, identity.inode});
    }
    std::sort(removedPositions.begin(), removedPositions.end());

    // The groups that hold a removed photo, found through the mark index rather than by
    // looking at every copy of every group.
    std::vector<qsizetype> touchedGroups;
    for (const QString& id : ids)
        for (const auto& [g, p] : m_markIndex.firstGroupCopies(m_groups, id))
            touchedGroups.push_back(g);
    std::sort(touchedGroups.begin(), touchedGroups.end());
    touchedGroups.erase(std::unique(touchedGroups.begin(), touchedGroups.end()),
                        touchedGroups.end());

    std::optional<qsizetype> activePosition;
    if (m_activeResultGroupID) {
        for (qsizetype g = 0; g < m_groups.size(); ++g)
            if (m_groups.at(g).id == *m_activeResultGroupID) {
                activePosition = g;
                break;
            }
    }

    // With every id listed once, the removed photos are exactly those at `removedPositions`:
    // the list closes up over them without a lookup per photo, and the positions of the others
    // move up. An id listed twice makes the index start over.
    const bool idsUnique = m_markIndex.photoPositions(m_photos).size() == m_photos.size();
    if (idsUnique && !removedPositions.empty()) {
        PhotoItem* data = m_photos.data();
        qsizetype write = removedPositions.front();
        for (std::size_t k = 0; k < removedPositions.size(); ++k) {
            const qsizetype from = removedPositions[k] + 1;
            const qsizetype to =
                k + 1 < removedPositions.size() ? removedPositions[k + 1] : m_photos.size();
            write = std::move(data + from, data + to, data + write) - data;
        }
        m_photos.remove(write, m_photos.size() - write);
        m_markIndex.photosRemoved(removedPositions, ids);
    } else {
        m_photos.removeIf([&](const PhotoItem& item) { return ids.contains(item.id); });
        m_markIndex.photosReplaced();
    }
    announcePhotos();

    for (const QString& id : ids) {
        m_photoIDIndex.remove(id);
        m_listedFiles.remove(id);
    }
    Q_EMIT photoIDIndexChanged();
    for (const auto& [path, inode] : std::as_const(fileKeys)) {
        m_listedPaths.remove(path);
        if (inode)
            m_photoInodeIndex.remove(*inode);
    }
    m_photoURLIndex.reset();
    Q_EMIT photoURLIndexChanged();
    m_selectedPhotoIDs.subtract(ids);
    Q_EMIT selectedPhotoIDsChanged();

    if (!m_groups.isEmpty()) {
        for (const qsizetype g : touchedGroups)
            m_groups[g].photos.removeIf(
                [&](const PhotoItem& item) { return ids.contains(item.id); });
        // A best photo that left the group is no best photo at all.
        for (qsizetype g = 0; g < m_groups.size(); ++g) {
            const std::optional<QString>& best = m_groups.at(g).bestPhotoID;
            if (best && ids.contains(*best))
                m_groups[g].bestPhotoID.reset();
        }
        m_markIndex.groupsReplaced();
        announceGroups();
    }
    pruneSmallGroups(activePosition);

    // A photo of the two-list way of working leaves its side with it.
    const auto listed = [&](const PhotoItem& item) { return ids.contains(item.id); };
    if (std::any_of(m_leftPhotos.cbegin(), m_leftPhotos.cend(), listed)) {
        m_leftPhotos.removeIf(listed);
        Q_EMIT leftPhotosChanged();
    }
    if (std::any_of(m_rightPhotos.cbegin(), m_rightPhotos.cend(), listed)) {
        m_rightPhotos.removeIf(listed);
        Q_EMIT rightPhotosChanged();
    }

    setCleanupSummary(std::nullopt);
    if (!ids.isEmpty()) {
        for (const QString& id : ids)
            m_blurScores.remove(id);
        Q_EMIT blurScoresChanged();
    }
    // The group lookups are rebuilt when marking next needs them.
    thumbnailsNoLongerNeeded(ids);
}

void AppState::clearPhotoList()
{
    const bool held = !m_photos.isEmpty() || !m_leftPhotos.isEmpty() || !m_rightPhotos.isEmpty();
    // A run over the old list must not bring its groups back.
    cancelComparisonTasks();
    // Its pairs name photos that are gone; a regroup must not bring them back.
    setLastComparisonEngine(nullptr);
    m_photos.clear();
    announcePhotos();
    m_photoIDIndex.clear();
    Q_EMIT photoIDIndexChanged();
    m_listedPaths.clear();
    m_photoURLIndex.reset();
    Q_EMIT photoURLIndexChanged();
    m_listedFiles.clear();
    m_photoInodeIndex.clear();
    m_dedupIndexesStale = false;
    m_leftPhotos.clear();
    Q_EMIT leftPhotosChanged();
    m_rightPhotos.clear();
    Q_EMIT rightPhotosChanged();
    m_groups.clear();
    announceGroups();
    m_markIndex.photosReplaced();
    m_markIndex.groupsReplaced();

    setActiveResultGroupID(std::nullopt);
    m_selectedPhotoIDs.clear();
    Q_EMIT selectedPhotoIDsChanged();

    setIsComparing(false);
    setComparisonProgress(0);
    setComparisonETA(0);
    setPhotosProcessed(0);
    setTotalPhotosToProcess(0);
    setComparisonPhase(QString());

    setCleanupSummary(std::nullopt);
    m_blurScores.clear();
    Q_EMIT blurScoresChanged();
    m_locationClusters.clear();
    Q_EMIT locationClustersChanged();

    setSourceMismatchMessage(std::nullopt);
    setRequiresFileSourceAccess(false);
    if (held) {
        // The storage figures counted the photos that were listed.
        refreshStorageInfo();
        Q_EMIT photoListCleared();
    }
}

void AppState::thumbnailsNoLongerNeeded(const PhotoIDSet& ids)
{
    // Nobody waits for this; the cache serialises its own work.
    QThreadPool::globalInstance()->start([ids] { ThumbnailCache::shared().removeThumbnails(ids); });
}

} // namespace orvanta
