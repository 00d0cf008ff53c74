#pragma once

#include "cleanup/live_photo_scan_run.h"
#include "model/photo_item.h"
#include "platform/photos/image_manager.h"
#include "ui/browse/thumbnail_requester.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QStackedWidget;

namespace orvanta {

class AppState;
class EmptyStateView;
class LivePhotoList;
class LivePhotoPlayerView;
class LivePhotoService;
class PhotoLibrary;
class PhotoLibraryService;
class ScanCountCard;
class ScanPromptCard;
class ScanScreenPages;
class TextLabel;
class ThumbnailSource;

struct LivePhotoServices {
    std::shared_ptr<ThumbnailSource> tileThumbnails;
    ThumbnailRequester::Environment thumbnailEnvironment;
    // The library the scan and the paired-video sizes ask; the desktop's by default.
    std::shared_ptr<PhotoLibrary> library;
    // The gateway of the previews; a new one over `library` by default.
    std::shared_ptr<PhotoLibraryService> previewLibrary;
    // A file's still, at most this many pixels on its longer side (MetadataService's by default).
    std::function<QImage(const QString& path, int maxPixelSize)> decodeStill;
};

// The Live Photo screen (Screen::livePhotos, and the results' Live Photo category): finds the
// Live Photos among the listed photos, lists them with the size of their movie, and previews the
// one tapped: a playing Live Photo (a library item, or a file with its movie beside it), else
// its still. It changes nothing of the user's files; the scan types what it finds in the list.
class LivePhotoView : public QWidget {
    Q_OBJECT
public:
    // In the order of ScanScreenPages::Page.
    enum class Content { noPhotos, prompt, scanning, noneFound, results };
    enum class Preview { none, loading, livePhoto, still, unavailable };

    explicit LivePhotoView(AppState& appState, LivePhotoServices services = {},
                           QWidget* parent = nullptr);
    ~LivePhotoView() override;

    Content content() const { return m_content; }
    Preview preview() const;
    bool isLoadingSizes() const { return m_isLoadingSizes; }
    const QHash<QString, std::int64_t>& videoSizes() const { return m_videoSizes; }
    const QList<PhotoItem>& livePhotoItems() const { return m_items; }
    std::optional<QString> selectedID() const;
    const std::shared_ptr<const LivePhoto>& previewLivePhoto() const { return m_previewLivePhoto; }
    const QImage& previewStillImage() const { return m_previewStill; }
    LivePhotoList* list() const { return m_list; }
    LivePhotoPlayerView* player() const { return m_player; }
    // "Hover or click to play", or why the movie cannot be played.
    QString playerHintText() const;

    void scanForLivePhotos();
    void selectPhoto(const PhotoItem& item);

private:
    void recompute();
    void refresh();
    void refreshResults();
    void refreshPreview();
    void loadVideoSizes();
    QWidget* buildResults();
    QWidget* buildPreviewPane();

    AppState& m_appState;
    LivePhotoServices m_services;
    std::shared_ptr<LivePhotoService> m_livePhotoService;
    Content m_content = Content::noPhotos;
    bool m_isLoadingSizes = false;
    std::stop_source m_sizeStop;
    QHash<QString, std::int64_t> m_videoSizes;
    QList<PhotoItem> m_items;
    QSet<QString> m_itemIDs;
    std::optional<PhotoItem> m_selected;
    std::shared_ptr<const LivePhoto> m_previewLivePhoto;
    QImage m_previewStill;
    bool m_isLoadingPreview = false;

    ThumbnailRequester* m_requester;
    ScanScreenPages* m_pages;
    EmptyStateView* m_noPhotos;
    ScanPromptCard* m_prompt;
    ScanCountCard* m_scanning;
    TextLabel* m_title = nullptr;
    TextLabel* m_videoTotal = nullptr;
    QStackedWidget* m_body = nullptr;
    LivePhotoList* m_list = nullptr;
    QWidget* m_paneDivider = nullptr;
    QWidget* m_pane = nullptr;
    QStackedWidget* m_paneStates = nullptr;
    LivePhotoPlayerView* m_player = nullptr;
    TextLabel* m_playerName = nullptr;
    TextLabel* m_playerHint = nullptr;
    QWidget* m_stillImage = nullptr;
    TextLabel* m_stillName = nullptr;
};

} // namespace orvanta
