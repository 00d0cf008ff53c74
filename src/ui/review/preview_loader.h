#pragma once

#include "model/photo_group.h"
#include "model/photo_item.h"
#include "platform/photos/photo_asset.h"
#include "sources/image_metadata.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace orvanta {

class PhotoLibraryService;
class PostBox;
class ThumbnailCache;

// What one preview load needs of its photo, copied so the worker holds no reference into the
// state.
struct PreviewJob {
    QString photoID;
    std::optional<QString> filePath;
    std::optional<QString> assetIdentifier;
    std::optional<PhotoAsset> asset; // fetched ahead, when it was
    int filePixelSize = 1600;        // longest side of a decoded file
    QSize librarySize{1200, 1200};   // target of a library request
    bool withMetadata = false;
};

// A finished load, tagged with the photo it belongs to. A null image: nothing could be loaded.
struct PreviewResult {
    QString photoID;
    QImage image;
    std::optional<ImageMetadata> metadata;
};

using PreviewFetcher = std::function<PreviewResult(const PreviewJob&, std::stop_token)>;

// Loads the large pictures of the review modes for one pane (a side, a card), off the GUI
// thread and under a permit of the shared thumbnail limiter. A pane runs at most one load and
// keeps at most one waiting: a new request replaces the waiting one and stops the running one,
// so the latest request wins. Only a result for the photo asked for last is handed on; a result
// for any other photo, or one arriving after the pane is gone, is dropped.
//
// With a cache, a request the cache can answer returns the picture at once, and a finished load
// is stored there (shaped, when a shape is set) unless it was stopped first.
class PreviewLoader : public QObject {
    Q_OBJECT

public:
    struct Options {
        int filePixelSize = 1600;
        bool withMetadata = false;
        ThumbnailCache* cache = nullptr;        // not owned
        PhotoLibraryService* library = nullptr; // not owned; the photo library of the mode
    };

    // Turns a decoded picture into what the pane paints, on the worker, before it is cached and
    // handed on (the swipe card's face at the card's size, `pixels` large). A cached picture of
    // another size is not taken, so a new shape never shows a picture shaped for an old one.
    struct Shape {
        QSize pixels;
        std::function<QImage(const QImage&)> apply;
    };

    // `fetcher` does the loading on a worker; the default reads files and the photo library.
    explicit PreviewLoader(Options options, PreviewFetcher fetcher = {}, QObject* parent = nullptr);
    ~PreviewLoader() override;

    // Loads asked for from now on are shaped; a load running with another shape is no longer
    // what a request for its photo waits for.
    void setShape(Shape shape);
    const std::optional<Shape>& shape() const { return m_shape; }

    // Asks for the picture of `photo`. Returns it at once when the cache holds it.
    std::optional<QImage> load(const PhotoItem& photo,
                               const std::optional<PhotoAsset>& asset = std::nullopt);
    // Nothing is wanted any more: the running load is stopped, the waiting one dropped.
    void cancel();

    const std::optional<QString>& wantedID() const { return m_wanted; }
    bool isRunning() const { return m_running != nullptr; }
    bool hasWaiting() const { return m_waiting.has_value(); }
    std::optional<QString> runningID() const;

    // The default loading: a file decoded from its full image at the job's size; a library
    // photo requested at the job's size in high quality, its asset fetched when not given;
    // with metadata, the file's or the asset's properties too.
    static PreviewResult fetch(const PreviewJob& job, PhotoLibraryService& library,
                               std::stop_token stop);
    // The cache key of a card picture.
    static QString cacheKey(const QString& photoID);

    // Loads running on workers across every pane now, and the most seen at once since the last
    // reset (for the benchmark).
    static int runningFetches();
    static int peakRunningFetches();
    static void resetPeak();

Q_SIGNALS:
    void loaded(const orvanta::PreviewResult& result);

private:
    struct Running;
    std::optional<QImage> cached(const QString& photoID);
    QSize shapeSize() const;
    PreviewJob makeJob(const PhotoItem& photo, const std::optional<PhotoAsset>& asset) const;
    void start(PreviewJob job);
    void finished(const std::shared_ptr<Running>& running, PreviewResult result);

    Options m_options;
    PreviewFetcher m_fetcher;
    std::shared_ptr<PostBox> m_box;
    std::optional<QString> m_wanted;
    std::shared_ptr<Running> m_running;
    std::optional<PreviewJob> m_waiting;
    std::optional<Shape> m_shape;
};

// The asset identifiers of every photo of every group, group by group in photo order;
// repeated identifiers stay.
QStringList assetIdentifiers(const QList<PhotoGroup>& groups);
// Consecutive slices of at most `size` identifiers.
QList<QStringList> identifierSlices(const QStringList& identifiers, qsizetype size = 500);
// Fetches the slices one after the other and keeps every asset under its own identifier (a later
// one replaces an earlier one). Blocks: call it on a worker.
using AssetFetch = std::function<QList<PhotoAsset>(const QStringList&)>;
QHash<QString, PhotoAsset> prefetchAssets(const QStringList& identifiers, const AssetFetch& fetch);

// Prefetches on a worker and hands the assets to `done` on the GUI thread while `context` lives;
// `done` is not called when no photo has an asset identifier.
void prefetchAssetsInBackground(const QList<PhotoGroup>& groups, PhotoLibraryService& library,
                                QObject* context,
                                std::function<void(QHash<QString, PhotoAsset>)> done);

// The photo-library gateways and the card cache of the review modes, made on first use and kept
// for the rest of the run; none of them is shared with another screen.
namespace reviewServices {
PhotoLibraryService& oneByOneLibrary();
PhotoLibraryService& faceToFaceLibrary();
PhotoLibraryService& swipeAssetLibrary();
PhotoLibraryService& cardImageLibrary();
ThumbnailCache& cardImageCache();
} // namespace reviewServices

} // namespace orvanta
