/*
 * Keeps the application's shared state and signals its changes. Plain fields go through assign,
 * which emits when the value differs. The photo list and the groups are tied more closely: groups
 * hold copies of photos, so an edit on either side is carried to the other, m_markIndex is told of
 * it before any signal goes out, and the change is announced either as flags only or as
 * structural. A change of flags with the ids in place takes the cheaper path; new ids make indexes
 * stale.
 */
#include "state/app_state.h"

#include "common/observable.h"
#include "platform/trash/trash_service.h"
#include "platform/volumes/volume_monitor.h"

#include <optional>
#include <utility>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanta {

namespace {

// Dropping a long list of groups frees every photo copy it holds: a worker does that, not the
// GUI thread. The copies share their texts with the list through atomic counts, so that is safe.
void releaseOffTheGuiThread(QList<PhotoGroup> groups)
{
    // If the list is still shared, letting go of it here just lowers a reference count and frees
    // nothing, so a worker would gain nothing. Below 256 groups the release is done in place. The
    // task empties its list in its own body, so the memory goes on the worker whatever happens to
    // the stored callable.
    if (groups.size() < 256 || !groups.isDetached())
        return;
    (void)QtConcurrent::run([groups = std::move(groups)]() mutable { groups = {}; });
}

// Stores `value` and emits `signal` when it differs from the old value by `equal`.
template <class T, class U, class Equal = std::equal_to<>>
void assign(AppState* self, T& field, U&& value, void (AppState::*signal)(), Equal equal = {})
{
    // The signal follows the store, so a directly connected receiver already reads the new value.
    if (setObservable(field, std::forward<U>(value), equal))
        Q_EMIT(self->*signal)();
}

// Stores `value` and always emits: for values that have no equality.
template <class T, class U>
void assignAlways(AppState* self, T& field, U&& value, void (AppState::*signal)())
{
    field = std::forward<U>(value);
    Q_EMIT(self->*signal)();
}

// The ids in list order, duplicates included. The strings are implicitly shared, so this costs far
// less than keeping a copy of the photos alive.
QList<QString> idsOf(const QList<PhotoItem>& photos)
{
    QList<QString> ids;
    ids.reserve(photos.size());
    for (const PhotoItem& item : photos)
        ids.append(item.id);
    return ids;
}

// Position counts as well as content: [a, b] against [b, a] is false, because remembered positions
// would no longer hold. Two empty lists are the same.
bool sameIds(const QList<PhotoItem>& a, const QList<PhotoItem>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id)
            return false;
    return true;
}

// The same test against ids saved earlier, for a list that was edited in place and has no older
// copy left to compare with.
bool sameIds(const QList<QString>& ids, const QList<PhotoItem>& photos)
{
    if (ids.size() != photos.size())
        return false;
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (ids[i] != photos[i].id)
            return false;
    return true;
}

// With the same ids in the same places, the ids of the photos whose flags differ.
QList<QString> flagChanges(const QList<PhotoItem>& before, const QList<PhotoItem>& after)
{
    // Requires lists that already passed sameIds: `after` is indexed by the size of `before`.
    QList<QString> ids;
    // Lists that share one storage block cannot differ, which spares the walk for groups that were
    // copied but not touched.
    if (before.constData() == after.constData())
        return ids;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!sameIdentityAndFlags(before[i], after[i]))
            ids.append(after[i].id);
    return ids;
}

// A group's own fields, without its photos.
bool sameGroupFields(const PhotoGroup& a, const PhotoGroup& b)
{
    // The photos are left out on purpose, since callers compare those separately by id and by
    // flags.
    return a.id == b.id && a.similarityScore == b.similarityScore &&
           a.comparisonMode == b.comparisonMode && a.bestPhotoID == b.bestPhotoID;
}

// With the same shape, the ids whose flags differ in some group; none when a group's own
// fields differ, which is more than a change of flags.
std::optional<QList<QString>> flagChanges(const QList<PhotoGroup>& before,
                                          const QList<PhotoGroup>& after)
{
    QList<QString> ids;
    // One photo can have copies in several groups. If "b" changed in groups 0 and 2, it is listed
    // once, at its first appearance.
    QSet<QString> named;
    for (qsizetype g = 0; g < before.size(); ++g) {
        // No value is not the same as an empty list: it makes storeGroups fall back to a full
        // announcement of the groups.
        if (!sameGroupFields(before[g], after[g]))
            return std::nullopt;
        for (const QString& id : flagChanges(before[g].photos, after[g].photos))
            if (!named.contains(id)) {
                named.insert(id);
                ids.append(id);
            }
    }
    return ids;
}

// Same groups holding the same ids in the same places: where each photo sits still holds.
bool sameShape(const QList<PhotoGroup>& a, const QList<PhotoGroup>& b)
{
    // Looks at the photo ids alone. A group with a new id or score but the same photos still has
    // the same shape; sameGroupFields is what catches that difference.
    if (a.size() != b.size())
        return false;
    for (qsizetype g = 0; g < a.size(); ++g)
        if (!sameIds(a[g].photos, b[g].photos))
            return false;
    return true;
}

} // namespace

AppState::AppState(QObject* parent)
    : AppState(MountTable::system(), parent)
{
}

// A null mount table is replaced by the system's, so m_mountTable is set from a usable source
// either way.
AppState::AppState(std::shared_ptr<MountTable> mountTable, QObject* parent)
    : QObject(parent)
    , m_autoMarkRules(AutoMarkRule::defaultRules())
    , m_trashService(TrashService::system())
    , m_mountTable(mountTable ? std::move(mountTable) : MountTable::system())
{
    loadCleanupHistory();
    // One reading serves as both the current and the boot volume's first value.
    const StorageInfo home = StorageInfo::forVolume();
    setStorageInfo(home);
    setBootStorageInfo(home);
    StorageInfoList external;
    // The roots and the infos are filled in the same loop and so start out in the same order, one
    // root for each info.
    for (const ExternalVolume& volume : externalVolumeList()) {
        m_externalVolumeRoots.append(volume.root);
        external.append(volume.info);
    }
    setExternalVolumes(external);
    // Monitoring starts last, when the roots and infos it will be measured against are already
    // filled in.
    m_volumeMonitor = new VolumeMonitor(m_mountTable, this);
    startVolumeMonitoring();
}

AppState::~AppState()
{
    // The watchers of pending moves and history writes go first, while this object can still
    // stand as the context of their callers' continuations: those are then cancelled rather
    // than handed to an object already half gone.
    for (QFutureWatcherBase* watcher :
         findChildren<QFutureWatcherBase*>(Qt::FindDirectChildrenOnly))
        delete watcher;
    // Nobody is told any more; the runs only stop.
    if (m_currentProgressTask)
        m_currentProgressTask->cancel();
    if (m_currentComparisonTask)
        m_currentComparisonTask->cancel();
}

// Replaces the photo list. The same ids in the same places count as a change of flags, which keeps
// positions, results generation and comparison engine; anything else counts as a new list and
// resets them.
void AppState::setPhotos(PhotoList photos)
{
    // This and the flag comparison must come before the store below, which moves `photos` away and
    // overwrites m_photos.
    const bool idsKept = sameIds(m_photos, photos);
    // With the ids in place, the lists are unequal exactly where some photo's flags differ.
    const QList<QString> flagged = idsKept ? flagChanges(m_photos, photos) : QList<QString>();
    // With the ids kept, the flag walk above has already given the answer, so the lists are not
    // compared a second time.
    const bool changed = setObservable(m_photos, std::move(photos), [&](auto& a, auto& b) {
        return idsKept ? flagged.isEmpty() : PhotoItem::listsEqual(a, b);
    });
    // The index is brought up to date before the early return and before any signal, so a receiver
    // that asks for a position or a mark does not get an answer for the old list.
    if (idsKept) {
        m_markIndex.marksChanged();
    } else {
        ++m_resultsGeneration;
        m_markIndex.photosReplaced();
        // Built now, right after being invalidated, rather than at the first query.
        m_markIndex.prepare(m_photos, m_groups);
        m_dedupIndexesStale = true;
    }
    if (!changed)
        return;
    // A replaced list makes the last comparison's pairs meaningless for regrouping.
    if (!idsKept)
        setLastComparisonEngine(nullptr);
    // The list is announced first and the group copies follow. The pointer names just the photos
    // whose flags moved; null means there is no such list to narrow the work.
    if (idsKept) {
        announceFlags(flagged, true, false);
        mirrorListIntoGroups(&flagged);
    } else {
        announcePhotos();
        mirrorListIntoGroups(nullptr);
    }
}

void AppState::setLeftPhotos(PhotoList photos)
{
    // Unlike the main list, the left and right lists are just stored and announced: no index,
    // generation or group depends on them here.
    assign(this, m_leftPhotos, std::move(photos), &AppState::leftPhotosChanged,
           &PhotoItem::listsEqual);
}

void AppState::setRightPhotos(PhotoList photos)
{
    assign(this, m_rightPhotos, std::move(photos), &AppState::rightPhotosChanged,
           &PhotoItem::listsEqual);
}

void AppState::setGroups(GroupList groups)
{
    // The photo list is the authority on marks and locks, so copies that disagree are corrected
    // before the groups are compared with the current ones and stored.
    keepGroupsTrueToList(groups);
    storeGroups(std::move(groups));
}

// Takes groups together with an index built for them. The flags are not checked against the list
// here, as setGroups does, so the caller must pass copies that already agree with it and an index
// that describes exactly these groups.
void AppState::adoptGroups(GroupList groups, MarkIndex::GroupIndex index)
{
    storeGroups(std::move(groups), std::move(index));
}

void AppState::storeGroups(GroupList groups, std::optional<MarkIndex::GroupIndex> index)
{
    // Shape, flags and equality are all worked out while both lists exist; the exchange below ends
    // that.
    const bool shapeKept = sameShape(m_groups, groups);
    if (!shapeKept)
        ++m_resultsGeneration;
    const auto flagged = shapeKept ? flagChanges(m_groups, groups) : std::nullopt;
    const bool changed = !(std::as_const(m_groups) == std::as_const(groups));
    // The old list is moved at both steps. A copy would raise its reference count, the isDetached
    // test would fail, and the photos would be freed on this thread after all.
    GroupList previous = std::exchange(m_groups, std::move(groups));
    releaseOffTheGuiThread(std::move(previous));
    // A supplied index wins even when the shape is kept, as it belongs to the list just stored.
    if (index) {
        m_markIndex.adoptGroups(std::move(*index));
    } else if (shapeKept) {
        m_markIndex.marksChanged();
    } else {
        // New groups come from a whole-list operation; index them now so that the first
        // toggle after a comparison is as cheap as the rest.
        m_markIndex.groupsReplaced();
        m_markIndex.prepare(m_photos, m_groups);
    }
    if (!changed)
        return;
    // Flags-only news needs the same shape and the same group fields. Otherwise `flagged` has no
    // value and the groups are announced as structurally changed.
    if (flagged)
        announceFlags(*flagged, false, true);
    else
        announceGroups();
}

// Makes the copies' flags follow the photo list and drops a best photo that its group does not
// hold. Returns whether anything was corrected.
bool AppState::keepGroupsTrueToList(GroupList& groups)
{
    const QHash<QString, qsizetype>& positions = m_markIndex.photoPositions(m_photos);
    bool changed = false;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const std::optional<QString> best = groups.at(g).bestPhotoID;
        // A group without a best photo counts as satisfied from the start, so there is nothing to
        // reset. An empty group that names one ends up without it.
        bool bestPresent = !best.has_value();
        for (qsizetype p = 0; p < groups.at(g).photos.size(); ++p) {
            const PhotoItem& copy = groups.at(g).photos.at(p);
            if (best && copy.id == *best)
                bestPresent = true;
            const auto found = positions.constFind(copy.id);
            // A copy whose id is not on the list keeps the flags it came with.
            if (found == positions.cend())
                continue;
            const PhotoItem& listed = m_photos.at(*found);
            // A lock overrides a mark: a listed photo with both flags set gives a copy that is
            // locked and unmarked.
            const bool marked = listed.isMarked && !listed.isLocked;
            if (copy.isMarked != marked || copy.isLocked != listed.isLocked) {
                // Reading through at() leaves shared lists shared; this write is what detaches
                // them, and just for a group that needs it. Afterwards `copy` may still refer to
                // the old storage, so it must not be read below this point.
                PhotoItem& writable = groups[g].photos[p];
                writable.isMarked = marked;
                writable.isLocked = listed.isLocked;
                changed = true;
            }
        }
        if (!bestPresent) {
            groups[g].bestPhotoID.reset();
            changed = true;
        }
    }
    return changed;
}

void AppState::setComparisonSettings(const ComparisonSettings& settings)
{
    assign(this, m_comparisonSettings, settings, &AppState::comparisonSettingsChanged);
}

void AppState::setAutoMarkRules(const AutoMarkRuleList& rules)
{
    assign(this, m_autoMarkRules, rules, &AppState::autoMarkRulesChanged);
}

void AppState::setFilterSettings(const FilterSettings& settings)
{
    assign(this, m_filterSettings, settings, &AppState::filterSettingsChanged);
}

void AppState::setOperatingMode(OperatingMode mode)
{
    assign(this, m_operatingMode, mode, &AppState::operatingModeChanged);
}

void AppState::setIsScanning(bool value)
{
    assign(this, m_isScanning, value, &AppState::isScanningChanged);
}

void AppState::setIsRestoringSession(bool value)
{
    assign(this, m_isRestoringSession, value, &AppState::isRestoringSessionChanged);
}

void AppState::setRequiresFileSourceAccess(bool value)
{
    assign(this, m_requiresFileSourceAccess, value, &AppState::requiresFileSourceAccessChanged);
}

void AppState::setFileAccessGeneration(int value)
{
    assign(this, m_fileAccessGeneration, value, &AppState::fileAccessGenerationChanged);
}

void AppState::setScanPhase(const QString& value)
{
    assign(this, m_scanPhase, value, &AppState::scanPhaseChanged);
}

void AppState::setScanDiscoveredCount(int value)
{
    assign(this, m_scanDiscoveredCount, value, &AppState::scanDiscoveredCountChanged);
}

void AppState::setScanLoadedCount(int value)
{
    assign(this, m_scanLoadedCount, value, &AppState::scanLoadedCountChanged);
}

void AppState::setIsComparing(bool value)
{
    assign(this, m_isComparing, value, &AppState::isComparingChanged);
}

void AppState::setComparisonProgress(double value)
{
    // The comparison is exact, with no tolerance: going from 0.50 to 0.51 emits, so the rate of
    // signals is set by how often callers report.
    assign(this, m_comparisonProgress, value, &AppState::comparisonProgressChanged);
}

void AppState::setComparisonETA(double value)
{
    assign(this, m_comparisonETA, value, &AppState::comparisonETAChanged);
}

void AppState::setPhotosProcessed(int value)
{
    assign(this, m_photosProcessed, value, &AppState::photosProcessedChanged);
}

void AppState::setTotalPhotosToProcess(int value)
{
    assign(this, m_totalPhotosToProcess, value, &AppState::totalPhotosToProcessChanged);
}

void AppState::setComparisonPhase(const QString& value)
{
    assign(this, m_comparisonPhase, value, &AppState::comparisonPhaseChanged);
}

void AppState::setCurrentScreen(Screen screen)
{
    assign(this, m_currentScreen, screen, &AppState::currentScreenChanged);
}

void AppState::setSelectedPhotoIDs(PhotoIDSet ids)
{
    // The ids that entered or left; none exactly when the sets are equal.
    QList<QString> toggled;
    // Both loops need the old and the new set, so they run before the move. From {a, b} to {b, c}
    // they collect a, which left, and then c, which entered.
    for (const QString& id : std::as_const(m_selectedPhotoIDs))
        if (!ids.contains(id))
            toggled.append(id);
    for (const QString& id : std::as_const(ids))
        if (!m_selectedPhotoIDs.contains(id))
            toggled.append(id);
    m_selectedPhotoIDs = std::move(ids);
    if (toggled.isEmpty())
        return;
    // Receivers of either signal see the new set. The first names the ids that toggled, so a view
    // can update those rows alone; the second says that the selection as a whole changed.
    Q_EMIT photoSelectionChanged(toggled);
    Q_EMIT selectedPhotoIDsChanged();
}

void AppState::setPendingOrganizeSystem(OptionalOrganizationSystem system)
{
    assign(this, m_pendingOrganizeSystem, system, &AppState::pendingOrganizeSystemChanged);
}

void AppState::setShowInfoPanel(bool value)
{
    assign(this, m_showInfoPanel, value, &AppState::showInfoPanelChanged);
}

void AppState::setShowMediaBrowser(bool value)
{
    assign(this, m_showMediaBrowser, value, &AppState::showMediaBrowserChanged);
}

void AppState::setResultViewMode(ResultViewMode mode)
{
    assign(this, m_resultViewMode, mode, &AppState::resultViewModeChanged);
}

void AppState::setActiveResultGroupID(const OptionalText& id)
{
    assign(this, m_activeResultGroupID, id, &AppState::activeResultGroupIDChanged);
}

void AppState::setBrowserViewMode(BrowserViewMode mode)
{
    assign(this, m_browserViewMode, mode, &AppState::browserViewModeChanged);
}

void AppState::setIsReviewingSmartCleanup(bool value)
{
    assign(this, m_isReviewingSmartCleanup, value, &AppState::isReviewingSmartCleanupChanged);
}

void AppState::setSmartCleanupReviewCategory(SmartCleanupReviewCategory category)
{
    assign(this, m_smartCleanupReviewCategory, category,
           &AppState::smartCleanupReviewCategoryChanged);
}

void AppState::setSmartCleanupSimilarMatchingLevel(double value)
{
    assign(this, m_smartCleanupSimilarMatchingLevel, value,
           &AppState::smartCleanupSimilarMatchingLevelChanged);
}

void AppState::setCleanupHistory(CleanupHistory history)
{
    assign(this, m_cleanupHistory, std::move(history), &AppState::cleanupHistoryChanged);
}

void AppState::setStorageInfo(const OptionalStorageInfo& info)
{
    assign(this, m_storageInfo, info, &AppState::storageInfoChanged);
}

void AppState::setBootStorageInfo(const OptionalStorageInfo& info)
{
    assign(this, m_bootStorageInfo, info, &AppState::bootStorageInfoChanged);
}

void AppState::setExternalVolumes(const StorageInfoList& volumes)
{
    assign(this, m_externalVolumes, volumes, &AppState::externalVolumesChanged);
}

void AppState::setCleanupSummary(OptionalCleanupSummary summary)
{
    // Emits even when an empty summary replaces an empty one, so receivers must cope with being
    // told twice.
    assignAlways(this, m_cleanupSummary, std::move(summary), &AppState::cleanupSummaryChanged);
}

void AppState::setVaultedPhotoIDs(PhotoIDSet ids)
{
    assign(this, m_vaultedPhotoIDs, std::move(ids), &AppState::vaultedPhotoIDsChanged);
}

void AppState::setBlurScores(BlurScoreMap scores)
{
    assign(this, m_blurScores, std::move(scores), &AppState::blurScoresChanged);
}

void AppState::setBlurScoreVersion(int value)
{
    assign(this, m_blurScoreVersion, value, &AppState::blurScoreVersionChanged);
}

void AppState::setLocationClusters(LocationClusterList clusters)
{
    assignAlways(this, m_locationClusters, std::move(clusters), &AppState::locationClustersChanged);
}

void AppState::setCurrentComparisonTask(TaskHandlePtr task)
{
    // Replacing the handle does not call cancel() on the old task; a caller that wants that run
    // stopped has to cancel it first.
    assign(this, m_currentComparisonTask, std::move(task), &AppState::currentComparisonTaskChanged);
}

void AppState::setCurrentProgressTask(TaskHandlePtr task)
{
    assign(this, m_currentProgressTask, std::move(task), &AppState::currentProgressTaskChanged);
}

void AppState::setLastComparisonEngine(ComparisonEnginePtr engine)
{
    // Emits on each call, also when null replaces null, as happens when setPhotos replaces lists
    // with no comparison in between.
    assignAlways(this, m_lastComparisonEngine, std::move(engine),
                 &AppState::lastComparisonEngineChanged);
}

void AppState::setSourceMismatchMessage(const OptionalText& message)
{
    assign(this, m_sourceMismatchMessage, message, &AppState::sourceMismatchMessageChanged);
}

void AppState::setSessionRestoreError(const OptionalText& message)
{
    assign(this, m_sessionRestoreError, message, &AppState::sessionRestoreErrorChanged);
}

void AppState::setLastTrashError(const OptionalText& message)
{
    assign(this, m_lastTrashError, message, &AppState::lastTrashErrorChanged);
}

void AppState::modifyPhotos(const std::function<void(PhotoList&)>& change)
{
    // Only the ids are saved. Holding a copy of the list itself would make the edit below detach
    // and duplicate all the photos.
    const QList<QString> idsBefore = idsOf(m_photos);
    change(m_photos);
    if (sameIds(idsBefore, m_photos)) {
        m_markIndex.marksChanged();
    } else {
        m_markIndex.photosReplaced();
        m_dedupIndexesStale = true;
    }
    // What `change` did is not compared, so even an edit that altered nothing is announced, and as
    // a structural change.
    announcePhotos();
    mirrorListIntoGroups(nullptr);
}

void AppState::modifyPhotoAt(qsizetype index, const std::function<void(PhotoItem&)>& change)
{
    // An index outside the list is ignored: `change` is not called and nothing is emitted.
    if (index < 0 || index >= m_photos.size())
        return;
    // Copied, because `change` may overwrite the id that it is compared with afterwards.
    const QString id = m_photos[index].id;
    // beginToggle and endToggle bracket the edit, so the index sees the photo both before and
    // after it and can adjust for one photo instead of starting over. The first call must
    // therefore stay ahead of `change`.
    m_markIndex.beginToggle(m_photos, m_groups, id);
    change(m_photos[index]);
    if (m_photos[index].id == id) {
        m_markIndex.endToggle(m_photos, m_groups, id);
        // One photo changed in place: its row is all a view needs to read again.
        announceFlags({id}, true, false);
        const QList<QString> ids{id};
        mirrorListIntoGroups(&ids);
        return;
    }
    // The photo got a different id, so the toggle is not completed; lookups by id are invalidated
    // as for a replaced list.
    m_markIndex.photosReplaced();
    m_dedupIndexesStale = true;
    announcePhotos();
    mirrorListIntoGroups(nullptr);
}

namespace {

// The copies whose flags an edit changed, position by position; copies of a group whose
// photos changed are compared with what the list holds instead.
void collectEdits(const PhotoGroup& before, const PhotoGroup& after,
                  const std::function<const PhotoItem*(const QString&)>& listed,
                  QList<AppState::GroupEdit>& edits)
{
    if (before.photos.constData() == after.photos.constData() &&
        before.photos.size() == after.photos.size())
        return; // untouched: still the same copies
    const bool idsKept = sameIds(before.photos, after.photos);
    for (qsizetype p = 0; p < after.photos.size(); ++p) {
        const PhotoItem& copy = after.photos.at(p);
        // With the ids kept, the old copy at the same position is the baseline. Otherwise
        // positions mean nothing and the list's photo is used; an id the list does not know is
        // skipped.
        const PhotoItem* was = idsKept ? &before.photos.at(p) : listed(copy.id);
        if (!was || (was->isMarked == copy.isMarked && was->isLocked == copy.isLocked))
            continue;
        // Records the flags before and after. An unlocked copy that was just marked gives false,
        // false, then true, false.
        edits.append({copy.id, was->isMarked, was->isLocked, copy.isMarked, copy.isLocked});
    }
}

} // namespace

void AppState::modifyGroups(const std::function<void(GroupList&)>& change)
{
    // This copy shares storage with m_groups until `change` writes. Groups that the edit leaves
    // alone go on sharing their photos, which is what lets collectEdits skip them by comparing
    // pointers.
    const GroupList before = m_groups;
    change(m_groups);
    m_markIndex.groupsReplaced();
    QList<GroupEdit> edits;
    const auto listed = [this](const QString& id) { return photoWithID(id); };
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        // A group is matched by index and id together. If A is removed from A, B, C, then B now
        // sits where A was, so it is compared with an empty group and its flags are checked
        // against the list.
        const bool kept = g < before.size() && before.at(g).id == m_groups.at(g).id;
        collectEdits(kept ? before.at(g) : PhotoGroup(), m_groups.at(g), listed, edits);
    }
    // Edits made to copies are passed on together, once all groups have been looked at; the ids
    // that come back are announced as photo changes before the groups are.
    const QList<QString> changed = takeGroupEdits(edits);
    if (!changed.isEmpty())
        announceFlags(changed, true, false);
    announceGroups();
}

void AppState::modifyGroupAt(qsizetype index, const std::function<void(PhotoGroup&)>& change)
{
    if (index < 0 || index >= m_groups.size())
        return;
    const PhotoGroup before = m_groups[index];
    change(m_groups[index]);
    const PhotoGroup& after = m_groups.at(index);
    const bool idsKept = sameIds(before.photos, after.photos);
    // With the ids in place the index keeps its groups and just learns that marks moved; otherwise
    // it has to treat them as replaced.
    if (idsKept)
        m_markIndex.marksChanged();
    else
        m_markIndex.groupsReplaced();
    QList<GroupEdit> edits;
    collectEdits(
        before, after, [this](const QString& id) { return photoWithID(id); }, edits);
    const QList<QString> changed = takeGroupEdits(edits);
    // The group kept its photos and its own fields: its photos' rows are all a view needs to
    // read again (the other copies of those photos are among them).
    if (idsKept && sameGroupFields(before, m_groups.at(index))) {
        // Names all photos of the group, not just the edited ones. photosChanged joins in when the
        // edit also reached the list.
        QList<QString> ids = idsOf(m_groups.at(index).photos);
        announceFlags(ids, !changed.isEmpty(), true);
        return;
    }
    if (!changed.isEmpty())
        announceFlags(changed, true, false);
    announceGroups();
}

std::optional<qsizetype> AppState::photoPosition(const QString& id) const
{
    return m_markIndex.photoPosition(m_photos, id);
}

// The reference points into the index, so it should not be held across a change of the photo list.
const QHash<QString, qsizetype>& AppState::photoPositions() const
{
    return m_markIndex.photoPositions(m_photos);
}

void AppState::announcePhotos()
{
    ++m_announcements;
    // Lowers the flag while the signal runs and then puts back the outer value. If a receiver of a
    // flags-only change replaces the list, its own receivers see a structural change, and the
    // outer announcement continues as flags only.
    const bool outer = std::exchange(m_flagsOnlyChange, false);
    Q_EMIT photosChanged();
    m_flagsOnlyChange = outer;
}

void AppState::announceGroups()
{
    ++m_announcements;
    const bool outer = std::exchange(m_flagsOnlyChange, false);
    Q_EMIT groupsChanged();
    m_flagsOnlyChange = outer;
}

void AppState::announceFlags(const QList<QString>& ids, bool photos, bool groups)
{
    // Counts once per call, however many of the three signals follow, and before them, so that
    // receivers see the new number.
    ++m_announcements;
    if (!ids.isEmpty())
        Q_EMIT photoFlagsChanged(ids);
    // A structural change made by a receiver in between announces itself as such.
    const bool outer = std::exchange(m_flagsOnlyChange, true);
    // m_flagsOnlyChange is true just while these two signals run. A directly connected receiver
    // can read it; a queued one would run after it has been restored.
    if (photos)
        Q_EMIT photosChanged();
    if (groups)
        Q_EMIT groupsChanged();
    m_flagsOnlyChange = outer;
}

} // namespace orvanta
