#pragma once

#include "common/file_identity.h"
#include "comparison/auto_mark_rule.h"
#include "comparison/comparison_settings.h"
#include "model/filter_settings.h"
#include "model/location_cluster.h"
#include "model/operating_mode.h"
#include "model/photo_group.h"
#include "model/photo_item.h"
#include "platform/volumes/mount_table.h"
#include "state/cleanup_history_store.h"
#include "state/cleanup_result.h"
#include "state/cleanup_summary.h"
#include "state/mark_index.h"
#include "state/organization_system.h"
#include "state/photo_source.h"
#include "state/screen.h"
#include "state/storage_info.h"
#include "state/task_handle.h"
#include "state/trash_refusal.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvanta {

class ComparisonEngine;
class PhotoLibraryService;
class ThumbnailCache;
class TrashService;
class VolumeMonitor;

using PhotoList = QList<PhotoItem>;
using GroupList = QList<PhotoGroup>;
using AutoMarkRuleList = QList<AutoMarkRule>;
using PhotoIDSet = QSet<QString>;
using FileURLSet = QSet<QUrl>;
using BlurScoreMap = QHash<QString, double>;
using CleanupHistory = QList<CleanupResult>;
using StorageInfoList = QList<StorageInfo>;
using LocationClusterList = QList<LocationCluster>;
using OptionalText = std::optional<QString>;
using OptionalStorageInfo = std::optional<StorageInfo>;
using OptionalCleanupSummary = std::optional<CleanupSummary>;
using OptionalOrganizationSystem = std::optional<OrganizationSystem>;
using ComparisonEnginePtr = std::shared_ptr<ComparisonEngine>;

// The one central state of the application, living on the GUI thread. Every field notifies
// through its …Changed signal. Setters store always and notify only when the new value is
// unequal by the value's own equality (photos by id, mark, lock and sensitivity only); values
// without an equality (smart-cleanup summary, location clusters, comparison engine) notify on
// every assignment; operations that change a field in place always notify.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(orvanta::PhotoList photos READ photos WRITE setPhotos NOTIFY photosChanged)
    Q_PROPERTY(
        orvanta::PhotoList leftPhotos READ leftPhotos WRITE setLeftPhotos NOTIFY leftPhotosChanged)
    Q_PROPERTY(orvanta::PhotoList rightPhotos READ rightPhotos WRITE setRightPhotos NOTIFY
                   rightPhotosChanged)
    Q_PROPERTY(orvanta::GroupList groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(orvanta::ComparisonSettings comparisonSettings READ comparisonSettings WRITE
                   setComparisonSettings NOTIFY comparisonSettingsChanged)
    Q_PROPERTY(orvanta::AutoMarkRuleList autoMarkRules READ autoMarkRules WRITE setAutoMarkRules
                   NOTIFY autoMarkRulesChanged)
    Q_PROPERTY(orvanta::FilterSettings filterSettings READ filterSettings WRITE setFilterSettings
                   NOTIFY filterSettingsChanged)
    Q_PROPERTY(orvanta::OperatingMode operatingMode READ operatingMode WRITE setOperatingMode NOTIFY
                   operatingModeChanged)
    Q_PROPERTY(bool isScanning READ isScanning WRITE setIsScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isRestoringSession READ isRestoringSession WRITE setIsRestoringSession NOTIFY
                   isRestoringSessionChanged)
    Q_PROPERTY(bool requiresFileSourceAccess READ requiresFileSourceAccess WRITE
                   setRequiresFileSourceAccess NOTIFY requiresFileSourceAccessChanged)
    Q_PROPERTY(int fileAccessGeneration READ fileAccessGeneration WRITE setFileAccessGeneration
                   NOTIFY fileAccessGenerationChanged)
    Q_PROPERTY(QString scanPhase READ scanPhase WRITE setScanPhase NOTIFY scanPhaseChanged)
    Q_PROPERTY(int scanDiscoveredCount READ scanDiscoveredCount WRITE setScanDiscoveredCount NOTIFY
                   scanDiscoveredCountChanged)
    Q_PROPERTY(int scanLoadedCount READ scanLoadedCount WRITE setScanLoadedCount NOTIFY
                   scanLoadedCountChanged)
    Q_PROPERTY(bool isComparing READ isComparing WRITE setIsComparing NOTIFY isComparingChanged)
    Q_PROPERTY(double comparisonProgress READ comparisonProgress WRITE setComparisonProgress NOTIFY
                   comparisonProgressChanged)
    Q_PROPERTY(
        double comparisonETA READ comparisonETA WRITE setComparisonETA NOTIFY comparisonETAChanged)
    Q_PROPERTY(int photosProcessed READ photosProcessed WRITE setPhotosProcessed NOTIFY
                   photosProcessedChanged)
    Q_PROPERTY(int totalPhotosToProcess READ totalPhotosToProcess WRITE setTotalPhotosToProcess
                   NOTIFY totalPhotosToProcessChanged)
    Q_PROPERTY(QString comparisonPhase READ comparisonPhase WRITE setComparisonPhase NOTIFY
                   comparisonPhaseChanged)
    Q_PROPERTY(orvanta::Screen currentScreen READ currentScreen WRITE setCurrentScreen NOTIFY
                   currentScreenChanged)
    Q_PROPERTY(orvanta::PhotoIDSet selectedPhotoIDs READ selectedPhotoIDs WRITE setSelectedPhotoIDs
                   NOTIFY selectedPhotoIDsChanged)
    Q_PROPERTY(orvanta::OptionalOrganizationSystem pendingOrganizeSystem READ pendingOrganizeSystem
                   WRITE setPendingOrganizeSystem NOTIFY pendingOrganizeSystemChanged)
    Q_PROPERTY(
        bool showInfoPanel READ showInfoPanel WRITE setShowInfoPanel NOTIFY showInfoPanelChanged)
    Q_PROPERTY(bool showMediaBrowser READ showMediaBrowser WRITE setShowMediaBrowser NOTIFY
                   showMediaBrowserChanged)
    Q_PROPERTY(orvanta::ResultViewMode resultViewMode READ resultViewMode WRITE setResultViewMode
                   NOTIFY resultViewModeChanged)
    Q_PROPERTY(orvanta::OptionalText activeResultGroupID READ activeResultGroupID WRITE
                   setActiveResultGroupID NOTIFY activeResultGroupIDChanged)
    Q_PROPERTY(orvanta::BrowserViewMode browserViewMode READ browserViewMode WRITE
                   setBrowserViewMode NOTIFY browserViewModeChanged)
    Q_PROPERTY(bool isReviewingSmartCleanup READ isReviewingSmartCleanup WRITE
                   setIsReviewingSmartCleanup NOTIFY isReviewingSmartCleanupChanged)
    Q_PROPERTY(orvanta::SmartCleanupReviewCategory smartCleanupReviewCategory READ
                   smartCleanupReviewCategory WRITE setSmartCleanupReviewCategory NOTIFY
                       smartCleanupReviewCategoryChanged)
    Q_PROPERTY(
        double smartCleanupSimilarMatchingLevel READ smartCleanupSimilarMatchingLevel WRITE
            setSmartCleanupSimilarMatchingLevel NOTIFY smartCleanupSimilarMatchingLevelChanged)
    Q_PROPERTY(orvanta::CleanupHistory cleanupHistory READ cleanupHistory WRITE setCleanupHistory
                   NOTIFY cleanupHistoryChanged)
    Q_PROPERTY(orvanta::OptionalStorageInfo storageInfo READ storageInfo WRITE setStorageInfo NOTIFY
                   storageInfoChanged)
    Q_PROPERTY(orvanta::OptionalStorageInfo bootStorageInfo READ bootStorageInfo WRITE
                   setBootStorageInfo NOTIFY bootStorageInfoChanged)
    Q_PROPERTY(orvanta::StorageInfoList externalVolumes READ externalVolumes WRITE
                   setExternalVolumes NOTIFY externalVolumesChanged)
    Q_PROPERTY(orvanta::OptionalCleanupSummary cleanupSummary READ cleanupSummary WRITE
                   setCleanupSummary NOTIFY cleanupSummaryChanged)
    Q_PROPERTY(orvanta::PhotoIDSet vaultedPhotoIDs READ vaultedPhotoIDs WRITE setVaultedPhotoIDs
                   NOTIFY vaultedPhotoIDsChanged)
    Q_PROPERTY(orvanta::BlurScoreMap blurScores READ blurScores WRITE setBlurScores NOTIFY
                   blurScoresChanged)
    Q_PROPERTY(int blurScoreVersion READ blurScoreVersion WRITE setBlurScoreVersion NOTIFY
                   blurScoreVersionChanged)
    Q_PROPERTY(orvanta::LocationClusterList locationClusters READ locationClusters WRITE
                   setLocationClusters NOTIFY locationClustersChanged)
    Q_PROPERTY(orvanta::TaskHandlePtr currentComparisonTask READ currentComparisonTask WRITE
                   setCurrentComparisonTask NOTIFY currentComparisonTaskChanged)
    Q_PROPERTY(orvanta::TaskHandlePtr currentProgressTask READ currentProgressTask WRITE
                   setCurrentProgressTask NOTIFY currentProgressTaskChanged)
    Q_PROPERTY(orvanta::ComparisonEnginePtr lastComparisonEngine READ lastComparisonEngine WRITE
                   setLastComparisonEngine NOTIFY lastComparisonEngineChanged)
    Q_PROPERTY(orvanta::OptionalText sourceMismatchMessage READ sourceMismatchMessage WRITE
                   setSourceMismatchMessage NOTIFY sourceMismatchMessageChanged)
    Q_PROPERTY(orvanta::OptionalText sessionRestoreError READ sessionRestoreError WRITE
                   setSessionRestoreError NOTIFY sessionRestoreErrorChanged)
    Q_PROPERTY(orvanta::PhotoIDSet photoIDIndex READ photoIDIndex NOTIFY photoIDIndexChanged)
    Q_PROPERTY(orvanta::FileURLSet photoURLIndex READ photoURLIndex NOTIFY photoURLIndexChanged)
    Q_PROPERTY(orvanta::OptionalText lastTrashError READ lastTrashError WRITE setLastTrashError
                   NOTIFY lastTrashErrorChanged)
    Q_PROPERTY(bool isTrashing READ isTrashing NOTIFY isTrashingChanged)

public:
    // Sets every default, loads the cleanup history, stores the storage figures of the home
    // folder's volume and of the mounted external volumes, and starts the volume monitor over
    // this process's mount table.
    explicit AppState(QObject* parent = nullptr);
    // The same over another mount table (tests).
    AppState(std::shared_ptr<MountTable> mountTable, QObject* parent);
    // Cancels a running comparison; a move to the Trash goes on to its end but reports nothing.
    ~AppState() override;

    // ---- Fields ----
    // Hold on to the returned references rather than copies while marking: a copy that lives
    // on makes the next change of the list copy all of it.
    const PhotoList& photos() const { return m_photos; }
    void setPhotos(PhotoList photos);
    const PhotoList& leftPhotos() const { return m_leftPhotos; }
    void setLeftPhotos(PhotoList photos);
    const PhotoList& rightPhotos() const { return m_rightPhotos; }
    void setRightPhotos(PhotoList photos);
    const GroupList& groups() const { return m_groups; }
    // The copies in the groups are stored with the list's marks and locks (the list is the one
    // store of both), and a best photo that is not in its group is dropped.
    void setGroups(GroupList groups);
    // setGroups for groups made on a worker thread against the list as it is now: already
    // true to it (copies carry the list's marks and locks, a best photo not in its group is
    // gone) and indexed there, so that storing them costs the GUI thread no pass over them.
    void adoptGroups(GroupList groups, MarkIndex::GroupIndex index);
    const ComparisonSettings& comparisonSettings() const { return m_comparisonSettings; }
    void setComparisonSettings(const ComparisonSettings& settings);
    const AutoMarkRuleList& autoMarkRules() const { return m_autoMarkRules; }
    void setAutoMarkRules(const AutoMarkRuleList& rules);
    const FilterSettings& filterSettings() const { return m_filterSettings; }
    void setFilterSettings(const FilterSettings& settings);
    OperatingMode operatingMode() const { return m_operatingMode; }
    void setOperatingMode(OperatingMode mode);
    bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool value);
    bool isRestoringSession() const { return m_isRestoringSession; }
    void setIsRestoringSession(bool value);
    bool requiresFileSourceAccess() const { return m_requiresFileSourceAccess; }
    void setRequiresFileSourceAccess(bool value);
    int fileAccessGeneration() const { return m_fileAccessGeneration; }
    void setFileAccessGeneration(int value);
    const QString& scanPhase() const { return m_scanPhase; }
    void setScanPhase(const QString& value);
    int scanDiscoveredCount() const { return m_scanDiscoveredCount; }
    void setScanDiscoveredCount(int value);
    int scanLoadedCount() const { return m_scanLoadedCount; }
    void setScanLoadedCount(int value);
    bool isComparing() const { return m_isComparing; }
    void setIsComparing(bool value);
    double comparisonProgress() const { return m_comparisonProgress; }
    void setComparisonProgress(double value);
    double comparisonETA() const { return m_comparisonETA; }
    void setComparisonETA(double value);
    int photosProcessed() const { return m_photosProcessed; }
    void setPhotosProcessed(int value);
    int totalPhotosToProcess() const { return m_totalPhotosToProcess; }
    void setTotalPhotosToProcess(int value);
    const QString& comparisonPhase() const { return m_comparisonPhase; }
    void setComparisonPhase(const QString& value);
    Screen currentScreen() const { return m_currentScreen; }
    void setCurrentScreen(Screen screen);
    const PhotoIDSet& selectedPhotoIDs() const { return m_selectedPhotoIDs; }
    void setSelectedPhotoIDs(PhotoIDSet ids);
    OptionalOrganizationSystem pendingOrganizeSystem() const { return m_pendingOrganizeSystem; }
    void setPendingOrganizeSystem(OptionalOrganizationSystem system);
    bool showInfoPanel() const { return m_showInfoPanel; }
    void setShowInfoPanel(bool value);
    bool showMediaBrowser() const { return m_showMediaBrowser; }
    void setShowMediaBrowser(bool value);
    ResultViewMode resultViewMode() const { return m_resultViewMode; }
    void setResultViewMode(ResultViewMode mode);
    const OptionalText& activeResultGroupID() const { return m_activeResultGroupID; }
    void setActiveResultGroupID(const OptionalText& id);
    BrowserViewMode browserViewMode() const { return m_browserViewMode; }
    void setBrowserViewMode(BrowserViewMode mode);
    bool isReviewingSmartCleanup() const { return m_isReviewingSmartCleanup; }
    void setIsReviewingSmartCleanup(bool value);
    SmartCleanupReviewCategory smartCleanupReviewCategory() const
    {
        return m_smartCleanupReviewCategory;
    }
    void setSmartCleanupReviewCategory(SmartCleanupReviewCategory category);
    double smartCleanupSimilarMatchingLevel() const { return m_smartCleanupSimilarMatchingLevel; }
    void setSmartCleanupSimilarMatchingLevel(double value);
    const CleanupHistory& cleanupHistory() const { return m_cleanupHistory; }
    void setCleanupHistory(CleanupHistory history);
    const OptionalStorageInfo& storageInfo() const { return m_storageInfo; }
    void setStorageInfo(const OptionalStorageInfo& info);
    const OptionalStorageInfo& bootStorageInfo() const { return m_bootStorageInfo; }
    void setBootStorageInfo(const OptionalStorageInfo& info);
    const StorageInfoList& externalVolumes() const { return m_externalVolumes; }
    void setExternalVolumes(const StorageInfoList& volumes);
    const OptionalCleanupSummary& cleanupSummary() const { return m_cleanupSummary; }
    void setCleanupSummary(OptionalCleanupSummary summary);
    const PhotoIDSet& vaultedPhotoIDs() const { return m_vaultedPhotoIDs; }
    void setVaultedPhotoIDs(PhotoIDSet ids);
    const BlurScoreMap& blurScores() const { return m_blurScores; }
    void setBlurScores(BlurScoreMap scores);
    int blurScoreVersion() const { return m_blurScoreVersion; }
    void setBlurScoreVersion(int value);
    const LocationClusterList& locationClusters() const { return m_locationClusters; }
    void setLocationClusters(LocationClusterList clusters);
    const TaskHandlePtr& currentComparisonTask() const { return m_currentComparisonTask; }
    void setCurrentComparisonTask(TaskHandlePtr task);
    const TaskHandlePtr& currentProgressTask() const { return m_currentProgressTask; }
    void setCurrentProgressTask(TaskHandlePtr task);
    const ComparisonEnginePtr& lastComparisonEngine() const { return m_lastComparisonEngine; }
    void setLastComparisonEngine(ComparisonEnginePtr engine);
    const OptionalText& sourceMismatchMessage() const { return m_sourceMismatchMessage; }
    void setSourceMismatchMessage(const OptionalText& message);
    const OptionalText& sessionRestoreError() const { return m_sessionRestoreError; }
    void setSessionRestoreError(const OptionalText& message);
    // Kept by the photo-list operations only.
    const PhotoIDSet& photoIDIndex() const { return m_photoIDIndex; }
    // The file URL of each listed file's canonical path (the duplicate test's file index).
    const FileURLSet& photoURLIndex() const;
    const OptionalText& lastTrashError() const { return m_lastTrashError; }
    void setLastTrashError(const OptionalText& message);

    // Change the list or the groups in place, as the review screens do; always notifies. A mark
    // or lock an edit gives a group copy goes into the list, and every other copy of that photo
    // follows the list: the list holds the one truth of both.
    void modifyPhotos(const std::function<void(PhotoList&)>& change);
    void modifyPhotoAt(qsizetype index, const std::function<void(PhotoItem&)>& change);
    // Changes, in place, the first listed copy of each of `photoIDs` that is still listed (ids
    // no longer listed are skipped); `change` must keep the id. One flags-only change names the
    // ids changed, which are returned in the order given (each once).
    QList<QString> modifyPhotosWithIDs(const QList<QString>& photoIDs,
                                       const std::function<void(PhotoItem&)>& change);
    void modifyGroups(const std::function<void(GroupList&)>& change);
    // What an edit of group copies did to one photo's flags.
    struct GroupEdit {
        QString id;
        bool markedBefore = false, lockedBefore = false;
        bool marked = false, locked = false;
    };
    void modifyGroupAt(qsizetype index, const std::function<void(PhotoGroup&)>& change);
    // Change the auto-mark rules, the comparison settings or the import filters in place, as
    // the settings window and the comparison settings sheet do; always notifies.
    void modifyAutoMarkRules(const std::function<void(AutoMarkRuleList&)>& change);
    void modifyComparisonSettings(const std::function<void(ComparisonSettings&)>& change);
    void modifyFilterSettings(const std::function<void(FilterSettings&)>& change);

    // ---- Photo list ----
    // The listed photo with this id (its first copy), or null. Valid until the list changes.
    const PhotoItem* photoWithID(const QString& id) const;
    // Absent while the list is empty, else the source of the first photo.
    std::optional<PhotoSource> currentSource() const;
    // Appends the items of the source in force that are not yet listed (by id, or as the same
    // file under any spelling); refuses items of the other source with sourceMismatchMessage.
    // Returns the number appended.
    qsizetype addPhotos(const PhotoList& items);
    // The same with the identity of each item's file taken beforehand (FileIdentity::of of its
    // file URL, position by position; empty for items without one), as an import does on its
    // worker, so that a long list is not looked up file by file on the GUI thread.
    qsizetype addPhotos(const PhotoList& items, const QList<FileIdentity>& identities);

private:
    // What a listed file was indexed under: its identity then.
    struct ListedFile {
        FileIdentity identity;
    };

public:
    // A list of photos to add with every key it is listed under worked out beforehand, and the
    // indexes it would have alone. Made off the GUI thread by preparePhotos (safe on any
    // thread), so that adding a long import into an empty list only takes the indexes over.
    class PreparedPhotos {
    public:
        PreparedPhotos() = default;

    private:
        friend class AppState;
        PhotoList m_items;
        QList<FileIdentity> m_identities; // position by position in m_items
        // What adding the list into an empty one gives, when all of it is of one source.
        bool m_oneSource = true;
        PhotoList m_listed;
        PhotoIDSet m_ids;
        QSet<QString> m_paths;
        QSet<FileInode> m_inodes;
        QHash<QString, ListedFile> m_listedFiles;
        QHash<QString, qsizetype> m_positions;
    };
    // `identities` as for addPhotos: empty, or one per item.
    static PreparedPhotos preparePhotos(PhotoList items, const QList<FileIdentity>& identities);
    // The same as addPhotos of the items and identities it was prepared from.
    qsizetype addPhotos(PreparedPhotos prepared);
    void removePhotos(const PhotoIDSet& ids);
    // Empties the three lists; when they held anything, announces photoListCleared at the end,
    // so that the saved session follows.
    void clearPhotoList();

    // ---- Marks, locks and selection ----
    void toggleMark(const QString& photoID);
    void toggleLock(const QString& photoID);
    void markAllExceptSelected();
    // Marks each of `photoIDs` as toggleMark would, but only ever adds a mark: a photo that is
    // not listed, is locked or is already marked in the list is left alone. The list and the
    // first copy in every group are marked; one flags-only change names the ids marked, which
    // are returned in the order given (each once).
    QList<QString> markPhotos(const QList<QString>& photoIDs);
    void unmarkAll();
    void syncMarksFromGroups();
    void syncMarksToGroups();
    void selectInSameFolder();
    // Drops groups of fewer than 2 photos and keeps the active group valid; the previous
    // position of the active group picks the one that takes its place.
    void pruneSmallGroups(std::optional<qsizetype> previousActivePosition);
    void removeSmallGroups();
    // The marked photos of the list, each once, in list order (the groups' copies mirror them;
    // a copy counts only for a photo that is not listed). Locked photos never count.
    qsizetype markedCount() const;
    const PhotoList& markedPhotos() const;
    std::int64_t markedPhotosTotalSize() const;

    // ---- Comparison runs ----
    // Starts a run of `mode` over the photo list as it is now (videos left out of similar-photo
    // runs) and switches to the results screen; a running comparison is cancelled first and
    // writes nothing. The progress fields follow the engine at most every 100 ms, and only
    // values that changed are written. At the end the computed hashes go into the listed
    // photos and the groups are stored, without the photos that left the list meanwhile.
    // Every mark is cleared first (the callers asked): the new groups start with none.
    void startComparison(ComparisonMode mode);
    // Cancels the running comparison (it writes nothing) and zeroes the progress fields.
    void stopComparison();
    // The comparison the comparison settings sheet starts: left against right in the two-list
    // way of working, else the photo list, with the settings as they are; no progress is
    // copied and no hash stored. It replaces a running comparison like startComparison does,
    // clears the marks as it does, and stopComparison stops it.
    void compareFromSheet();
    // The last steps of a run, on the GUI thread: `hashes` (photo id → SHA-256 text) go into
    // the listed photos in one change, and `groups` are stored without photos no longer
    // listed and without groups left with fewer than two. `alsoListed` are further lists whose
    // photos count as listed (the two lists of a left-against-right run). `groupsListed` says
    // the groups are already in line with the list as it is (members listed, flags and best
    // photos as the list has them), so they are not walked again.
    void finishComparison(GroupList groups, const QHash<QString, QString>& hashes,
                          const QList<const PhotoList*>& alsoListed = {},
                          bool groupsListed = false);
    // After groups of similar photos came back without the comparison that found them (a
    // restored session), compares the list again quietly, without touching the groups, so that
    // the matching level can regroup them; the engine becomes lastComparisonEngine unless a
    // comparison started or the groups were replaced meanwhile. Does nothing otherwise.
    void prepareRegrouping();
    // Makes the engine of each run; tests give engines with scripted phases.
    using ComparisonEngineFactory = std::function<ComparisonEnginePtr()>;
    void setComparisonEngineFactory(ComparisonEngineFactory factory);

    // ---- Moving marked items to the Trash ----
    // Moves to the Trash those of `ids` (the photos the confirmation showed) that are still
    // marked as markedPhotos() counts them: each photo once, a photo locked in the list never.
    // Photos-library items are deleted through PhotoLibraryService::deleteReviewedAssets (an
    // asset goes only while its files are the ones it was fetched with), files go to the
    // desktop's Trash; both on a worker thread. A file is moved only while it is still the file
    // its photo was loaded from (PhotoItem::fileStamp: device, inode, size, modification and
    // change time; the listed size and modification time for a photo without one), and never
    // when it is the same file (device and inode, or canonical path) as a listed photo that
    // stays. What was removed leaves the list and the groups and is recorded in the cleanup
    // history; lastTrashError says what failed. Nothing is ever deleted instead of trashed.
    //
    // Returns at once; the future gives the number of photos removed and finishes on the GUI
    // thread once the list, the groups and lastTrashError are up to date. While a move runs,
    // isTrashing is true and a further call returns a finished future of 0 without touching
    // anything. When the state is destroyed first, the future is cancelled.
    QFuture<int> trashMarked(const PhotoIDSet& ids);
    // The same for every photo marked now.
    QFuture<int> trashMarked();
    // True from the start of a move to the Trash until its future finishes; views disable
    // their trash actions meanwhile.
    bool isTrashing() const { return m_isTrashing; }
    // The files the last move left where they were, each with why, in the order of the marked
    // list; emptied when a move starts. Set together with lastTrashError.
    const TrashRefusals& lastTrashRefusals() const { return m_lastTrashRefusals; }

    // ---- Files that vanished ----
    // Photos whose files were found gone where they were opened (the viewer, the information
    // panel, a move to the Trash). Ids that left the list since may still be among them.
    const PhotoIDSet& missingPhotoIDs() const { return m_missingPhotoIDs; }
    // How many of missingPhotoIDs are listed now.
    qsizetype listedMissingCount() const;
    // Adds to missingPhotoIDs; notifies when it grew.
    void noteMissingPhotos(const PhotoIDSet& ids);
    // Looks at the file of every listed photo off the GUI thread, and takes the photos whose
    // files are gone off the list and out of the groups, their marks with them. The future
    // gives how many left, on the GUI thread once the list is up to date; cancelled when the
    // state goes first.
    QFuture<int> removeMissingPhotos();
    // The Trash the files go to; the desktop's by default.
    void setTrashService(std::shared_ptr<TrashService> service);
    // Makes the Photos-library gateway of each move to the Trash and each comparison run.
    using PhotoLibraryServiceFactory = std::function<std::shared_ptr<PhotoLibraryService>()>;
    void setPhotoLibraryServiceFactory(PhotoLibraryServiceFactory factory);

    // ---- Volumes and storage figures ----
    // One entry per mounted external volume, in the mount table's order: its capacity, named
    // by its label or else the last component of its mount root, with category sizes 0.
    StorageInfoList mountedExternalVolumes() const;
    // The mount roots of externalVolumes, position by position.
    const QStringList& externalVolumeRoots() const { return m_externalVolumeRoots; }
    // Recomputes storageInfo, bootStorageInfo and externalVolumes from the photo list and a
    // fresh look at the mounted volumes.
    void refreshStorageInfo();
    // Connects the volume monitor to the two handlers below (done by the constructor).
    void startVolumeMonitoring();
    // Logs the mount and refreshes the figures. Absent: a mount of unknown place.
    void handleVolumeMounted(const std::optional<MountedVolume>& volume);
    // Takes the photos on the ejected volume out of the list (a photo on a volume mounted
    // deeper inside it stays), tells the user through the dialog service when there were any,
    // and refreshes the figures once the alert is dismissed. Absent: does nothing.
    void handleVolumeUnmounted(const std::optional<MountedVolume>& volume);
    VolumeMonitor* volumeMonitor() const { return m_volumeMonitor; }

    // ---- Cleanup history ----
    QUrl cleanupHistoryURL() const;
    void loadCleanupHistory();
    void appendCleanupResult(const CleanupResult& result);
    void saveCleanupHistory();
    // The same write on a worker, for callers on the GUI thread that may wait for the file
    // without holding up the window.
    QFuture<void> saveCleanupHistoryInBackground();

    // The refusal text of the single-source rule.
    static QString sourceMismatchText(PhotoSource sourceInForce, qsizetype refusedCount);

    // ---- Per-photo change notification ----
    // For views that show one row or tile per photo (list models over `photos` or `groups`).
    // A mark, lock or selection change then costs such a view O(photos changed), not a rebuild:
    //
    //   photoFlagsChanged(ids)       the mark, lock or sensitive flag of these photos changed in
    //                                place, in `photos` and/or in the groups' copies, while the
    //                                list and the groups kept their shape (same ids in the same
    //                                places, same groups). Emitted just before the photosChanged
    //                                and/or groupsChanged of that change.
    //   isFlagsOnlyChange()          true exactly while those photosChanged/groupsChanged run.
    //   photoSelectionChanged(ids)   these ids entered or left selectedPhotoIDs; emitted just
    //                                before selectedPhotoIDsChanged.
    //
    // So a list model connects:
    //   photoFlagsChanged, photoSelectionChanged -> dataChanged for the rows of those ids
    //       (find rows in O(1): photoPosition() for a model in list order, else its own id → row
    //       map, rebuilt on reset; ids it does not show are skipped);
    //   photosChanged (or groupsChanged)         -> return if isFlagsOnlyChange(), else reset.
    // Views that show totals (counts, badges) keep listening to photosChanged/groupsChanged
    // alone; those signals keep their meaning and still come with every change.
    //
    // Flags-only: toggleMark, toggleLock, markAllExceptSelected, unmarkAll, the two mark syncs,
    // and setPhotos/setGroups when only flags differ. modifyPhotoAt (id kept) and modifyGroupAt
    // (same photos, same group fields) are flags-only too and name every photo they were given,
    // whatever field changed: a view reads those rows again in full. Everything else (adding,
    // removing, clearing, reordering, modifyPhotos, modifyGroups) is structural.
    bool isFlagsOnlyChange() const { return m_flagsOnlyChange; }
    // The first position of `id` in `photos`: O(1), after one O(n) pass following a structural
    // change.
    std::optional<qsizetype> photoPosition(const QString& id) const;
    // Id → first position, for every listed id: for bulk work that looks up many ids, possibly
    // from several threads at once. Valid until the list changes.
    const QHash<QString, qsizetype>& photoPositions() const;

Q_SIGNALS:
    void photoFlagsChanged(const QList<QString>& ids);
    void photoSelectionChanged(const QList<QString>& ids);
    void photosChanged();
    // The user cleared a photo list that held items (clearPhotoList).
    void photoListCleared();
    void leftPhotosChanged();
    void rightPhotosChanged();
    void groupsChanged();
    void comparisonSettingsChanged();
    void autoMarkRulesChanged();
    void filterSettingsChanged();
    void operatingModeChanged();
    void isScanningChanged();
    void isRestoringSessionChanged();
    void requiresFileSourceAccessChanged();
    void fileAccessGenerationChanged();
    void scanPhaseChanged();
    void scanDiscoveredCountChanged();
    void scanLoadedCountChanged();
    void isComparingChanged();
    void comparisonProgressChanged();
    void comparisonETAChanged();
    void photosProcessedChanged();
    void totalPhotosToProcessChanged();
    void comparisonPhaseChanged();
    void currentScreenChanged();
    void selectedPhotoIDsChanged();
    void pendingOrganizeSystemChanged();
    void showInfoPanelChanged();
    void showMediaBrowserChanged();
    void resultViewModeChanged();
    void activeResultGroupIDChanged();
    void browserViewModeChanged();
    void isReviewingSmartCleanupChanged();
    void smartCleanupReviewCategoryChanged();
    void smartCleanupSimilarMatchingLevelChanged();
    void cleanupHistoryChanged();
    void storageInfoChanged();
    void bootStorageInfoChanged();
    void externalVolumesChanged();
    void cleanupSummaryChanged();
    void vaultedPhotoIDsChanged();
    void blurScoresChanged();
    void blurScoreVersionChanged();
    void locationClustersChanged();
    void currentComparisonTaskChanged();
    void currentProgressTaskChanged();
    void lastComparisonEngineChanged();
    void sourceMismatchMessageChanged();
    void sessionRestoreErrorChanged();
    void photoIDIndexChanged();
    void photoURLIndexChanged();
    void lastTrashErrorChanged();
    void isTrashingChanged();
    void missingPhotoIDsChanged();

private:
    struct ComparisonRun;
    struct TrashRun;

    void setIsTrashing(bool value);
    // Cancels the tasks of the running comparison and forgets their handles.
    void cancelComparisonTasks();
    // Makes the run current, copies its input lists on a worker, then starts the engine on
    // the GUI thread (unless the run was cancelled meanwhile) and finishes the run there while
    // it is still the current one.
    void launchComparison(std::shared_ptr<ComparisonRun> run);
    void startEngine(const std::shared_ptr<ComparisonRun>& run);
    void finishRun(const std::shared_ptr<ComparisonRun>& run, const GroupList& groups);
    void copyProgress(const ComparisonEngine& engine);
    std::shared_ptr<PhotoLibraryService> makePhotoLibraryService() const;
    int applyTrashOutcome(const TrashRun& run);
    // Adds an entry to the history in memory; the caller writes the file.
    void recordCleanupResult(const CleanupResult& result);
    struct ExternalVolume {
        QString root;
        StorageInfo info;
    };
    QList<ExternalVolume> externalVolumeList() const;

    // The identity a listed file item is known by (its canonical path and inode).
    static FileIdentity identityOf(const PhotoItem& item);
    void rebuildDedupIndexes();
    // The list is the one store of marks and locks; the groups' copies only mirror it. Copies
    // of listed photos take the list's mark and lock, and best photos that left their group
    // are dropped. Returns true when something changed.
    bool keepGroupsTrueToList(GroupList& groups);
    // The copies of `ids` in the groups take the list's flags; returns the ids whose copies
    // changed. The caller announces them.
    QList<QString> mirrorIntoGroups(const QList<QString>& ids);
    // After the list's flags changed: every group copy follows, announced as a change of the
    // groups' flags.
    void mirrorListIntoGroups(const QList<QString>* ids);
    // The edits of group copies become the list's (a mark is never set on a photo locked in
    // the list), and every copy of those photos follows. Returns the ids changed in the list.
    QList<QString> takeGroupEdits(const QList<GroupEdit>& edits);
    // setGroups for groups that are true to the list already; with `index`, indexed already too.
    void storeGroups(GroupList groups, std::optional<MarkIndex::GroupIndex> index = {});
    void thumbnailsNoLongerNeeded(const PhotoIDSet& ids);
    // Every photosChanged and groupsChanged goes out through these: a change of any kind, or
    // one of flags only (photoFlagsChanged first, then the field signals as flags-only).
    void announcePhotos();
    void announceGroups();
    void announceFlags(const QList<QString>& ids, bool photos, bool groups);

    PhotoList m_photos;
    PhotoList m_leftPhotos;
    PhotoList m_rightPhotos;
    GroupList m_groups;
    ComparisonSettings m_comparisonSettings;
    AutoMarkRuleList m_autoMarkRules;
    FilterSettings m_filterSettings;
    OperatingMode m_operatingMode = OperatingMode::singleList;
    bool m_isScanning = false;
    bool m_isRestoringSession = false;
    bool m_requiresFileSourceAccess = false;
    int m_fileAccessGeneration = 0;
    QString m_scanPhase;
    int m_scanDiscoveredCount = 0;
    int m_scanLoadedCount = 0;
    bool m_isComparing = false;
    double m_comparisonProgress = 0;
    double m_comparisonETA = 0;
    int m_photosProcessed = 0;
    int m_totalPhotosToProcess = 0;
    QString m_comparisonPhase;
    Screen m_currentScreen = Screen::dashboard;
    PhotoIDSet m_selectedPhotoIDs;
    OptionalOrganizationSystem m_pendingOrganizeSystem;
    bool m_showInfoPanel = false;
    bool m_showMediaBrowser = false;
    ResultViewMode m_resultViewMode = ResultViewMode::allInOne;
    OptionalText m_activeResultGroupID;
    BrowserViewMode m_browserViewMode = BrowserViewMode::grid;
    bool m_isReviewingSmartCleanup = false;
    SmartCleanupReviewCategory m_smartCleanupReviewCategory =
        SmartCleanupReviewCategory::duplicates;
    double m_smartCleanupSimilarMatchingLevel = 92;
    CleanupHistory m_cleanupHistory;
    OptionalStorageInfo m_storageInfo;
    OptionalStorageInfo m_bootStorageInfo;
    StorageInfoList m_externalVolumes;
    OptionalCleanupSummary m_cleanupSummary;
    PhotoIDSet m_vaultedPhotoIDs;
    BlurScoreMap m_blurScores;
    int m_blurScoreVersion = 0;
    LocationClusterList m_locationClusters;
    TaskHandlePtr m_currentComparisonTask;
    TaskHandlePtr m_currentProgressTask;
    ComparisonEnginePtr m_lastComparisonEngine;
    OptionalText m_sourceMismatchMessage;
    OptionalText m_sessionRestoreError;
    PhotoIDSet m_photoIDIndex;
    // The canonical path of each listed file (for a URL that is no local file, its text).
    QSet<QString> m_listedPaths;
    mutable std::optional<FileURLSet> m_photoURLIndex; // made from m_listedPaths when read
    OptionalText m_lastTrashError;
    bool m_isTrashing = false;
    TrashRefusals m_lastTrashRefusals;
    PhotoIDSet m_missingPhotoIDs;

    ComparisonEngineFactory m_comparisonEngineFactory;
    PhotoLibraryServiceFactory m_photoLibraryServiceFactory;
    std::shared_ptr<TrashService> m_trashService;
    std::shared_ptr<MountTable> m_mountTable;
    VolumeMonitor* m_volumeMonitor = nullptr;
    QStringList m_externalVolumeRoots;

    // Beside m_listedPaths: what each listed file was indexed under (its identity then), and
    // the inodes, so that a second path to a listed file is recognised and removal finds what
    // to forget.
    QHash<QString, ListedFile> m_listedFiles;
    QSet<FileInode> m_photoInodeIndex;
    static QList<FileIdentity> identitiesOf(const PhotoList& items,
                                            const QList<FileIdentity>& identities);
    // The indexes a list is deduplicated against, and what listNewFiles adds to them.
    struct DedupIndexes {
        PhotoIDSet& ids;
        QSet<QString>& paths;
        QSet<FileInode>& inodes;
        QHash<QString, ListedFile>& listedFiles;
    };
    struct NewFiles {
        std::vector<qsizetype> positions; // in the items, in their order
        bool filesAdded = false;
    };
    // Enters the accepted items not listed yet (by id, canonical path or inode) into `indexes`.
    static NewFiles listNewFiles(const PhotoList& items, const QList<FileIdentity>& identities,
                                 const std::vector<qsizetype>& accepted, DedupIndexes indexes);
    static bool listAllAtOnce(const PhotoList& items, PreparedPhotos& prepared);
    qsizetype addIdentifiedPhotos(const PhotoList& items, const QList<FileIdentity>& identities);
    void photosAdded();
    // Set when the list was replaced by one with other ids, so the next add rebuilds the
    // indexes even when the length happens to match.
    bool m_dedupIndexesStale = false;
    // Derived on demand from the list and the groups, hence mutable.
    mutable MarkIndex m_markIndex;
    // Writes the history file; shared with writes still running on workers.
    std::shared_ptr<CleanupHistoryWriter> m_historyWriter =
        std::make_shared<CleanupHistoryWriter>();
    std::uint64_t m_historySequence = 0;
    // Counts replacements of the groups or of the list, so that work started for the groups
    // shown can tell whether they are still the ones shown.
    quint64 m_resultsGeneration = 0;
    // Set while the field signals of a flags-only change are emitted.
    bool m_flagsOnlyChange = false;
    // Counts every announced change of the list or the groups, so that a caller can tell
    // whether a listener changed them while it announced its own.
    quint64 m_announcements = 0;
    // Bulk changes of the list share their work with this many helper threads, in stretches of
    // this many photos.
    static constexpr qsizetype kBulkStretch = 4096;
    static constexpr int kBulkHelpers = 3;
};

} // namespace orvanta
