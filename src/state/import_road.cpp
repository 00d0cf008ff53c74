#include "state/import_road.h"

#include "common/post_to.h"
#include "sources/file_importer.h"
#include "sources/photo_item_from_asset.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"

#include <QFuture>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvanta {

namespace {

void beginScanning(AppState& appState, const QString& phase)
{
    appState.setIsScanning(true);
    appState.setScanPhase(phase);
    appState.setScanDiscoveredCount(0);
    appState.setScanLoadedCount(0);
}

int clampedCount(std::int64_t count)
{
    return static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
}

// The common end of both roads: add, let the owner refresh and save, rest, then leave scanning.
void finishRoad(AppState& appState, AppState::PreparedPhotos prepared,
                const ImportRoadOptions& options)
{
    appState.setScanPhase(ImportRoad::loadingImagesPhase());
    appState.addPhotos(std::move(prepared));
    if (options.afterAdd)
        options.afterAdd(appState);
    QTimer::singleShot(options.settle, &appState, [&appState, options] {
        appState.setIsScanning(false);
        appState.setScanPhase(QString());
        if (options.openBrowserWhenDone)
            appState.setCurrentScreen(Screen::browser);
        if (options.done)
            options.done(true);
    });
}

} // namespace

void ImportRoad::importFolders(AppState& appState, QList<QUrl> folders, ImportRoadOptions options)
{
    if (folders.isEmpty())
        return;
    beginScanning(appState, discoveringPhase());
    const FilterSettings filter = appState.filterSettings();

    // Progress is posted in the order the importer reports it; the importer hands over one batch
    // at a time, so the running total needs no lock.
    auto box = PostBox::to(&appState);
    AppState* state = &appState;
    auto onFound = [box, state](std::int64_t count) {
        box->post([state, count] {
            state->setScanDiscoveredCount(clampedCount(count));
            if (state->scanPhase().isEmpty())
                state->setScanPhase(discoveringPhase());
        });
    };
    auto loaded = std::make_shared<std::int64_t>(0);
    auto onBatch = [box, state, loaded](QList<PhotoItem> batch) {
        *loaded += batch.size();
        box->post([state, total = *loaded] {
            state->setScanLoadedCount(clampedCount(total));
            state->setScanPhase(scanningPhase());
        });
    };
    // The result goes through the box too, after the progress the worker posted before it,
    // with its index keys worked out here on the worker.
    // (A continuation with a context object must not outlive that object.)
    FileImporter::importInBackground(std::move(folders), filter, std::move(onFound),
                                     std::move(onBatch))
        .then([box, state, options](FileImporter::Imported imported) {
            box->post([state, options,
                       prepared = AppState::preparePhotos(std::move(imported.items),
                                                          imported.identities)]() mutable {
                finishRoad(*state, std::move(prepared), options);
            });
        });
}

void ImportRoad::importPhotosLibrary(AppState& appState,
                                     std::shared_ptr<PhotoLibraryService> service,
                                     ImportRoadOptions options)
{
    if (!service)
        service = std::make_shared<PhotoLibraryService>();
    AppState* state = &appState;
    auto box = PostBox::to(&appState);
    // Each step comes back to the GUI thread through the box, so nothing reaches an AppState
    // that is gone.
    service->requestAuthorization().then(
        [box, state, service, options](PhotoAuthorizationStatus status) {
            box->post([box, state, service, options, status] {
                if (status != PhotoAuthorizationStatus::authorized &&
                    status != PhotoAuthorizationStatus::limited) {
                    if (options.done)
                        options.done(false);
                    return;
                }
                beginScanning(*state, loadingLibraryPhase());
                (void)QtConcurrent::run([box, state, service, options] {
                    const QList<PhotoAsset> assets = service->fetchAllAssets();
                    box->post([state, count = assets.size()] {
                        state->setScanDiscoveredCount(clampedCount(count));
                        state->setScanPhase(preparingPhase());
                    });
                    QList<PhotoItem> items;
                    items.reserve(assets.size());
                    for (const PhotoAsset& asset : assets) {
                        items.append(photoItemFromAsset(asset));
                        const qsizetype built = items.size();
                        if (built % 100 == 0 || built == assets.size())
                            box->post(
                                [state, built] { state->setScanLoadedCount(clampedCount(built)); });
                    }
                    box->post([state, options,
                               prepared = AppState::preparePhotos(std::move(items), {})]() mutable {
                        finishRoad(*state, std::move(prepared), options);
                    });
                });
            });
        });
}

} // namespace orvanta
