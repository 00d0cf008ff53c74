// The photo list's membership: adding under the single-source rule, removing and clearing.
#include "state/app_state.h"

#include "common/observable.h"
#include "common/parallel_chunks.h"
#include "sources/thumbnail_cache.h"

#include <QThreadPool>

#include <algorithm>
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
    const bool one = refusedCount == 1;
    return QStringLiteral(
               "Orvanta can only scan one source at a time. Your current scan is using ") +
           (sourceInForce == PhotoSource::files ? QStringLiteral("files")
                                                : QStringLiteral("Photos Library")) +
           QStringLiteral(", so ") + QString::number(refusedCount) + QStringLiteral(" item") +
           (one ? QString() : QStringLiteral("s")) + QStringLiteral(" from another source ") +
           (one ? QStringLiteral("was") : QStringLiteral("were")) +
           QStringLiteral(
               " not added. Clear the current scan first if you want to switch sources.");
}

FileIdentity AppState::identityOf(const PhotoItem& item)
{
    return item.fileURL ? FileIdentity::of(*item.fileURL) : FileIdentity{};
}

QUrl AppState::indexURL(const PhotoItem& item, const FileIdentity& identity)
{
    if (!item.fileURL)
        return {};
    return item.fileURL->isLocalFile() ? QUrl::fromLocalFile(identity.path) : *item.fileURL;
}

void AppState::rebuildDedupIndexes()
{
    PhotoIDSet ids;
    FileURLSet urls;
    m_listedFiles.clear();
    m_photoInodeIndex.clear();
    ids.reserve(m_photos.size());
    for (const PhotoItem& item : std::as_const(m_photos)) {
        ids.insert(item.id);
        if (!item.fileURL)
            continue;
        const FileIdentity identity = identityOf(item);
        const QUrl url = indexURL(item, identity);
        urls.insert(url);
        if (identity.inode)
            m_photoInodeIndex.insert(*identity.inode);
        m_listedFiles.insert(item.id, {identity, url});
    }
    m_dedupIndexesStale = false;
    if (setObservable(m_photoIDIndex, std::move(ids)))
        Q_EMIT photoIDIndexChanged();
    if (setObservable(m_photoURLIndex, std::move(urls)))
        Q_EMIT photoURLIndexChanged();
}

qsizetype AppState::addPhotos(const PhotoList& items)
{
    return addPhotos(items, {});
}

qsizetype AppState::addPhotos(const PhotoList& items, const QList<FileIdentity>& identities)
{
    if (items.isEmpty())
        return 0;
    const bool knownIdentities = identities.size() == items.size();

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

    // The keys each file is listed under, worked out on several cores: reading an identity and
    // parsing a path into a URL cost more than the lookups that follow.
    std::vector<ListedFile> keys(accepted.size());
    inParallelChunks(accepted.size(), 512, [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            const PhotoItem& item = items.at(accepted[k]);
            if (!item.fileURL)
                continue;
            keys[k].identity = knownIdentities ? identities.at(accepted[k]) : identityOf(item);
            keys[k].indexURL = indexURL(item, keys[k].identity);
        }
    });

    // A file is listed once whatever path spelling reaches it (symlinked folder, "/./", percent
    // forms, hard link), also within one call.
    const qsizetype grown = m_photos.size() + qsizetype(accepted.size());
    m_photoIDIndex.reserve(grown);
    m_photoURLIndex.reserve(grown);
    m_listedFiles.reserve(grown);
    std::vector<qsizetype> candidates; // positions in `items`
    candidates.reserve(accepted.size());
    bool urlsAdded = false;
    // Each key is hashed once on the common road (a new file): inserted at once, and taken out
    // again in the rare case a later test refuses the item.
    for (std::size_t k = 0; k < accepted.size(); ++k) {
        const PhotoItem& item = items.at(accepted[k]);
        const qsizetype listedIDs = m_photoIDIndex.size();
        m_photoIDIndex.insert(item.id);
        if (m_photoIDIndex.size() == listedIDs)
            continue;
        if (item.fileURL) {
            ListedFile& key = keys[k];
            if (key.identity.inode && m_photoInodeIndex.contains(*key.identity.inode)) {
                m_photoIDIndex.remove(item.id);
                continue;
            }
            const qsizetype listedURLs = m_photoURLIndex.size();
            m_photoURLIndex.insert(key.indexURL);
            if (m_photoURLIndex.size() == listedURLs) {
                m_photoIDIndex.remove(item.id);
                continue;
            }
            if (key.identity.inode)
                m_photoInodeIndex.insert(*key.identity.inode);
            m_listedFiles.insert(item.id, std::move(key));
            urlsAdded = true;
        }
        candidates.push_back(accepted[k]);
    }
    if (candidates.empty())
        return 0;
    Q_EMIT photoIDIndexChanged();
    if (urlsAdded)
        Q_EMIT photoURLIndexChanged();

    const qsizetype firstNew = m_photos.size();
    if (m_photos.isEmpty() && qsizetype(candidates.size()) == items.size()) {
        m_photos = items; // the whole list, shared rather than copied
    } else {
        m_photos.reserve(firstNew + qsizetype(candidates.size()));
        for (const qsizetype position : candidates)
            m_photos.append(items.at(position));
    }
    m_markIndex.photosAppended(m_photos, firstNew);
    announcePhotos();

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
    return qsizetype(candidates.size());
}

void AppState::removePhotos(const PhotoIDSet& ids)
{
    // The keys the removed files were indexed under; the files themselves may be gone by now.
    // Looked up by id: a few photos often leave a long list.
    QList<std::pair<QUrl, std::optional<FileInode>>> fileKeys;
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
        if (known != m_listedFiles.cend()) {
            fileKeys.append({known->indexURL, known->identity.inode});
        } else {
            const FileIdentity identity = identityOf(item);
            fileKeys.append({indexURL(item, identity), identity.inode});
        }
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
    for (const auto& [url, inode] : std::as_const(fileKeys)) {
        m_photoURLIndex.remove(url);
        if (inode)
            m_photoInodeIndex.remove(*inode);
    }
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
    // A run over the old list must not bring its groups back.
    cancelComparisonTasks();
    // Its pairs name photos that are gone; a regroup must not bring them back.
    setLastComparisonEngine(nullptr);
    m_photos.clear();
    announcePhotos();
    m_photoIDIndex.clear();
    Q_EMIT photoIDIndexChanged();
    m_photoURLIndex.clear();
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
}

void AppState::thumbnailsNoLongerNeeded(const PhotoIDSet& ids)
{
    // Nobody waits for this; the cache serialises its own work.
    QThreadPool::globalInstance()->start([ids] { ThumbnailCache::shared().removeThumbnails(ids); });
}

} // namespace orvanta
