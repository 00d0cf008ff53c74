// Restoring a saved session: reading, folder access, loading the references in order, regrouping
// and applying to AppState on the GUI thread.
#include "state/session_manager.h"

#include "common/parallel_chunks.h"
#include "common/sliding_window.h"
#include "common/uuid_text.h"
#include "sources/folder_listings.h"
#include "sources/photo_item_from_asset.h"
#include "sources/photo_item_from_file.h"
#include "sources/photo_library_service.h"
#include "sources/security_scoped_access_manager.h"
#include "state/app_state.h"
#include "state/session_references.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace orvanta {

namespace {

// Runs `change` on the GUI thread, in posting order, unless the state is gone by then.
template <class F>
void onState(const QPointer<AppState>& target, F change)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [target, change = std::move(change)]() mutable {
            if (target)
                change(*target);
        },
        Qt::QueuedConnection);
}

struct Loaded {
    QList<PhotoItem> photos;
    QList<PhotoItem> leftPhotos;
    QList<PhotoItem> rightPhotos;
};

class RestoreRun {
public:
    RestoreRun(QPointer<AppState> target, std::stop_token stop,
               const SessionEnvironment& environment)
        : m_target(std::move(target))
        , m_stop(std::move(stop))
        , m_environment(environment)
        , m_access(environment.accessManager ? *environment.accessManager
                                             : SecurityScopedAccessManager::shared())
    {
        // As in an import, each folder is listed once for the movie halves of Live Photos
        // rather than probed for them photo by photo.
        if (!m_environment.load)
            m_environment.load = [listings = std::make_shared<FolderListings>()](const QUrl& url) {
                return PhotoItemFromFile::load(url, *listings);
            };
    }

    // True when the last step, applying, was handed to the GUI thread; it then calls `done`
    // itself. Otherwise the caller does.
    bool run(bool force, const std::function<void()>& done);

private:
    void publishLoaded()
    {
        onState(m_target, [n = int(m_processed)](AppState& s) { s.setScanLoadedCount(n); });
    }
    bool loadFiles(const QList<QUrl>& urls, QList<PhotoItem>& into);
    void loadAssets(const QStringList& identifiers, QList<PhotoItem>& into);
    std::optional<PhotoItem> loadFile(const QUrl& url) const;

    QPointer<AppState> m_target;
    std::stop_token m_stop;
    SessionEnvironment m_environment;
    SecurityScopedAccessManager& m_access;
    qsizetype m_processed = 0;
};

std::optional<PhotoItem> RestoreRun::loadFile(const QUrl& url) const
{
    if (m_stop.stop_requested() || !SessionReferences::isRestorableFile(url))
        return std::nullopt;
    return m_environment.load(url);
}

bool RestoreRun::loadFiles(const QList<QUrl>& urls, QList<PhotoItem>& into)
{
    // The reads overlap in a bounded window started in reference order, a few references to a
    // task (a task each cost more in handing over than a small file takes to read); results are
    // taken in that order, so the list keeps the saved order and the counts go up one reference
    // at a time.
    constexpr std::size_t kPerTask = 32;
    const std::size_t count = std::size_t(urls.size());
    const std::size_t tasks = (count + kPerTask - 1) / kPerTask;
    std::vector<std::optional<PhotoItem>> results(count);
    std::vector<char> finished(tasks, 0);
    std::size_t next = 0;
    into.reserve(into.size() + urls.size());
    const bool complete = runSlidingWindow(
        tasks, std::size_t(std::max(1, m_environment.loadWidth)),
        [&](std::size_t task) {
            for (std::size_t i = task * kPerTask; i < std::min(count, (task + 1) * kPerTask); ++i)
                results[i] = loadFile(urls[qsizetype(i)]);
        },
        [&](std::size_t task) {
            finished[task] = 1;
            for (; next < tasks && finished[next]; ++next) {
                for (std::size_t i = next * kPerTask; i < std::min(count, (next + 1) * kPerTask);
                     ++i) {
                    if (results[i])
                        into.append(std::move(*results[i]));
                    results[i].reset();
                    if (++m_processed % SessionManager::progressStep == 0)
                        publishLoaded();
                }
            }
        },
        m_stop);
    return complete && !m_stop.stop_requested();
}

void RestoreRun::loadAssets(const QStringList& identifiers, QList<PhotoItem>& into)
{
    if (identifiers.isEmpty())
        return;
    onState(m_target,
            [](AppState& s) { s.setScanPhase(QStringLiteral("Restoring Photos Library items…")); });
    // One request for the whole list; identifiers the library no longer has are dropped.
    PhotoLibraryService service(m_environment.library);
    const QList<PhotoAsset> assets = service.fetchAssets(identifiers);
    into.reserve(into.size() + assets.size());
    for (const PhotoAsset& asset : assets)
        into.append(photoItemFromAsset(asset));
    m_processed += identifiers.size();
    publishLoaded();
}

QSet<QString> setOf(const std::optional<QStringList>& list)
{
    return list ? QSet<QString>(list->cbegin(), list->cend()) : QSet<QString>();
}

// The saved groups that still name at least two restored items. A photo is found by its saved
// id (library items keep theirs) or else by its saved file URL (file items came back with fresh
// ids). The members are the restored records with their marks and locks, the best photo is the
// restored record of the saved one, and what only a damaged file could hold is undone: a photo
// stands once in a group, and a group id already taken gets a fresh one.
// One saved group over the loaded items, or nothing when fewer than two of its photos came back.
// Its id is given by the caller.
std::optional<PhotoGroup> regroupOne(const SessionGroup& group,
                                     const QHash<QString, const PhotoItem*>& byID,
                                     const QHash<QUrl, const PhotoItem*>& byURL,
                                     const SessionReferences& references)
{
    const QSet<QString> marked = setOf(group.markedPhotoIDs);
    const QSet<QString> locked = setOf(group.lockedPhotoIDs);
    QList<PhotoItem> members;
    members.reserve(group.photoIDs.size());
    QSet<QString> memberIDs;
    std::optional<QString> best;
    for (qsizetype i = 0; i < group.photoIDs.size(); ++i) {
        const QString& id = group.photoIDs[i];
        const PhotoItem* item = byID.value(id);
        if (!item && group.photoFileURLs && i < group.photoFileURLs->size())
            if (const auto url = references.urlOf(group.photoFileURLs->at(i)))
                item = byURL.value(*url);
        if (!item || memberIDs.contains(item->id))
            continue;
        memberIDs.insert(item->id);
        PhotoItem member = *item;
        // The group's own marks where the file has them; else the list's, already on the
        // item. A lock wins over a mark.
        if (group.markedPhotoIDs || group.lockedPhotoIDs) {
            member.isLocked = locked.contains(id);
            member.isMarked = !member.isLocked && marked.contains(id);
        }
        members.append(std::move(member));
        if (group.bestPhotoID == id)
            best = item->id;
    }
    if (members.size() < 2)
        return std::nullopt;
    PhotoGroup restored;
    restored.photos = std::move(members);
    restored.similarityScore = group.similarityScore;
    restored.comparisonMode = group.comparisonMode;
    restored.bestPhotoID = best;
    return restored;
}

QList<PhotoGroup> regroup(const QList<SessionGroup>& saved, const Loaded& loaded,
                          const SessionReferences& references)
{
    QList<PhotoGroup> groups;
    if (saved.isEmpty())
        return groups;
    QHash<QString, const PhotoItem*> byID;
    QHash<QUrl, const PhotoItem*> byURL;
    const qsizetype all =
        loaded.photos.size() + loaded.leftPhotos.size() + loaded.rightPhotos.size();
    byID.reserve(all);
    byURL.reserve(all);
    // The first of two with one id or URL stays.
    for (const QList<PhotoItem>* list : {&loaded.photos, &loaded.leftPhotos, &loaded.rightPhotos})
        for (const PhotoItem& item : *list) {
            if (!byID.contains(item.id))
                byID.insert(item.id, &item);
            if (item.fileURL && !byURL.contains(*item.fileURL))
                byURL.insert(*item.fileURL, &item);
        }
    // Groups are rebuilt on several threads (a large session has tens of thousands, each member
    // a copy of its item); the indexes are only read meanwhile.
    std::vector<std::optional<PhotoGroup>> built(std::size_t(saved.size()));
    inParallelChunks(built.size(), 2000, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            built[i] = regroupOne(saved[qsizetype(i)], byID, byURL, references);
    });
    QSet<QString> groupIDs;
    groups.reserve(saved.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        if (!built[i])
            continue;
        PhotoGroup restored = std::move(*built[i]);
        const QString& id = saved[qsizetype(i)].id;
        restored.id = id.isEmpty() || groupIDs.contains(id) ? newUuidText() : id;
        groupIDs.insert(restored.id);
        groups.append(std::move(restored));
    }
    return groups;
}

// Settings outside what their controls can hold come only from a damaged file; they are brought
// to the nearest value those controls can show.
ComparisonSettings withinRange(ComparisonSettings settings)
{
    auto clamp = [](double value, double low, double high, double fallback) {
        return std::isnan(value) ? fallback : std::clamp(value, low, high);
    };
    settings.matchingLevel =
        clamp(settings.matchingLevel, 0, 100, ComparisonSettings().matchingLevel);
    settings.blurRadius = clamp(settings.blurRadius, 0, 10, 0);
    return settings;
}

// Saved URL texts as the URLs restored items carry.
QSet<QUrl> urlsOf(const std::optional<QStringList>& texts, const SessionReferences& references)
{
    QSet<QUrl> urls;
    if (!texts)
        return urls;
    urls.reserve(texts->size());
    for (const QString& text : *texts)
        if (const auto url = references.urlOf(text))
            urls.insert(*url);
    return urls;
}

// Marks and locks of the main list, matched by id, URL or library identifier; a lock wins.
void applyMarks(QList<PhotoItem>& photos, const SessionData& data,
                const SessionReferences& references)
{
    const QSet<QString> markedIDs(data.markedPhotoIDs.cbegin(), data.markedPhotoIDs.cend());
    const QSet<QString> lockedIDs(data.lockedPhotoIDs.cbegin(), data.lockedPhotoIDs.cend());
    const QSet<QUrl> markedURLs = urlsOf(data.markedFileURLs, references);
    const QSet<QUrl> lockedURLs = urlsOf(data.lockedFileURLs, references);
    const QSet<QString> markedAssets = setOf(data.markedAssetIdentifiers);
    const QSet<QString> lockedAssets = setOf(data.lockedAssetIdentifiers);
    if (markedIDs.isEmpty() && lockedIDs.isEmpty() && markedURLs.isEmpty() &&
        lockedURLs.isEmpty() && markedAssets.isEmpty() && lockedAssets.isEmpty())
        return;
    // Items apart on several threads; the sets are only read meanwhile. The list is detached
    // once, here, not by each thread.
    PhotoItem* const items = photos.data();
    inParallelChunks(std::size_t(photos.size()), 5000, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            PhotoItem& item = items[i];
            auto matches = [&](const QSet<QString>& ids, const QSet<QUrl>& urls,
                               const QSet<QString>& assets) {
                return ids.contains(item.id) || (item.fileURL && urls.contains(*item.fileURL)) ||
                       (item.assetIdentifier && assets.contains(*item.assetIdentifier));
            };
            if (matches(lockedIDs, lockedURLs, lockedAssets)) {
                item.isLocked = true;
                item.isMarked = false;
            } else if (matches(markedIDs, markedURLs, markedAssets)) {
                item.isMarked = true;
            }
        }
    });
}

bool RestoreRun::run(bool force, const std::function<void()>& done)
{
    // 1. Reading. A damaged file is set aside and said once; a missing one is no failure.
    auto read = SessionManager::readSavedSession(/*setAside=*/true);
    if (!read) {
        const SessionManager::ReadFailure& failure = read.error();
        if (failure.kind == SessionManager::ReadFailure::Kind::missing)
            return false;
        qInfo().noquote() << QStringLiteral("Failed to restore session: ") + failure.reason;
        // The user asked for the restore: a failure is said, never left as if nothing happened.
        const QString text = failure.kind == SessionManager::ReadFailure::Kind::damaged
                                 ? SessionManager::damagedSessionText(failure.setAsidePath)
                                 : SessionManager::unreadableSessionText(failure.reason);
        onState(m_target, [text](AppState& s) { s.setSessionRestoreError(text); });
        return false;
    }
    const SessionData data = std::move(*read);
    const SessionReferences references = SessionReferences::of(data);

    // 2. Folder access: the saved folders are registered and accessed whatever comes next.
    const QList<QByteArray> bookmarks = data.fileSourceBookmarks.value_or(QList<QByteArray>());
    const bool accessStarted = m_access.restoreBookmarks(bookmarks);
    const bool noFolderAccess = !accessStarted && m_access.allBookmarks().isEmpty();

    // 3, 4. Totals and the first progress.
    const qsizetype total = references.count();
    onState(m_target, [total = int(std::min<qsizetype>(total, INT_MAX))](AppState& s) {
        s.setScanDiscoveredCount(total);
        s.setScanLoadedCount(0);
        s.setScanPhase(QStringLiteral("Restoring saved files…"));
    });

    // 5. Loading, list after list.
    Loaded loaded;
    QList<PhotoItem>* into[] = {&loaded.photos, &loaded.leftPhotos, &loaded.rightPhotos};
    for (int which = SessionReferences::main; which <= SessionReferences::right; ++which) {
        const SessionReferences::List& list = references.list(SessionReferences::Which(which));
        if (m_stop.stop_requested() || !loadFiles(list.files, *into[which]))
            return false;
        loadAssets(list.assets, *into[which]);
    }
    if (m_stop.stop_requested())
        return false;
    publishLoaded();

    // 6. Nothing restored, although the file names something.
    if (data.referenceCount() > 0 && loaded.photos.isEmpty() && loaded.leftPhotos.isEmpty() &&
        loaded.rightPhotos.isEmpty()) {
        onState(m_target, [text = SessionManager::nothingRestoredText(data.hasFileReferences())](
                              AppState& s) { s.setSessionRestoreError(text); });
        return false;
    }

    // 7. The marks of the main list, then the groups, whose copies carry them as the list does.
    applyMarks(loaded.photos, data, references);
    QList<PhotoGroup> groups = regroup(data.groups, loaded, references);

    // 8. Applying, on the GUI thread, only if nothing made the restore unwelcome meanwhile.
    SessionManager::RestoredSession restored;
    restored.requiresFileSourceAccess =
        !loaded.photos.isEmpty() && noFolderAccess && bookmarks.isEmpty();
    restored.photos = std::move(loaded.photos);
    restored.leftPhotos = std::move(loaded.leftPhotos);
    restored.rightPhotos = std::move(loaded.rightPhotos);
    restored.groups = std::move(groups);
    restored.comparisonSettings = withinRange(data.comparisonSettings);
    restored.filterSettings = data.filterSettings;
    restored.operatingMode = data.operatingMode;
    restored.currentScreen = data.currentScreen;
    restored.resultViewMode = data.resultViewMode;
    restored.autoMarkRules = data.autoMarkRules;
    onState(m_target,
            [restored = std::move(restored), force, stop = m_stop, done](AppState& s) mutable {
                if (!stop.stop_requested())
                    SessionManager::applyRestoredSession(s, std::move(restored), force);
                if (done)
                    done();
            });
    return true;
}

} // namespace

bool SessionManager::applyRestoredSession(AppState& state, RestoredSession&& restored, bool force)
{
    const bool welcome = (force || state.photos().isEmpty()) && !state.isScanning() &&
                         state.currentScreen() == Screen::dashboard;
    if (!welcome)
        return false;
    if (force)
        state.stopComparison(); // a stopped run writes no groups over the new list
    state.setPhotos(std::move(restored.photos));
    state.setLeftPhotos(std::move(restored.leftPhotos));
    state.setRightPhotos(std::move(restored.rightPhotos));
    // Groups saved with marks of their own (by an earlier version, which kept them apart) give
    // those marks to the list, as the review showed them; the list holds them from now on.
    state.setGroups({});
    state.modifyGroups([&](GroupList& groups) { groups = std::move(restored.groups); });
    state.setComparisonSettings(restored.comparisonSettings);
    state.setFilterSettings(restored.filterSettings);
    state.setOperatingMode(restored.operatingMode);
    state.setResultViewMode(restored.resultViewMode);
    state.setAutoMarkRules(restored.autoMarkRules);
    state.setRequiresFileSourceAccess(restored.requiresFileSourceAccess);
    state.setFileAccessGeneration(state.fileAccessGeneration() + 1);
    // The user comes back where the session was left: the results with their groups (whose
    // matching level can be changed again once the comparison's pairs are back), the browser
    // or the marked photos.
    const Screen screen = restored.currentScreen;
    if (screen == Screen::browser || screen == Screen::markedPhotos ||
        (screen == Screen::results && !state.groups().isEmpty()))
        state.setCurrentScreen(screen);
    state.prepareRegrouping();
    return true;
}

void SessionManager::restoreSession(AppState& state, bool force, std::stop_token stop,
                                    std::function<void()> done,
                                    const SessionEnvironment& environment)
{
    QPointer<AppState> target(&state);
    (void)QtConcurrent::run(
        [target, force, stop = std::move(stop), done = std::move(done), environment] {
            RestoreRun run(target, stop, environment);
            // `done` follows every change the run posted.
            if (!run.run(force, done) && done)
                onState(target, [done](AppState&) { done(); });
        });
}

} // namespace orvanta
