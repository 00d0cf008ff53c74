#pragma once

#include "ui/browse/thumbnail_requester.h"
#include "ui/cleanup/blurry_list.h"

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <memory>

class QSlider;
class QStackedWidget;

namespace orvanta {

class ActionButton;
class AppState;
class CaptionedTileGridView;
class EmptyStateView;
class PhotoPrefixModel;
class PhotoTileDelegate;
class ProgressRing;
class ScanPromptCard;
class TextLabel;
class ThumbnailSource;

// Starts a blur scan of the state's photos (startBlurScan by default; tests script it).
using BlurScanStarter = std::function<void(
    AppState* state, QObject* view, std::function<void(qint64 measured, qint64 total)> onProgress,
    std::function<void()> onFinished)>;

struct BlurryPhotosServices {
    std::shared_ptr<ThumbnailSource> tileThumbnails;
    ThumbnailRequester::Environment thumbnailEnvironment;
    BlurScanStarter startScan;
};

// The blurry-photo screen (Screen::blurry, and the results' blurry category): measures the
// sharpness of the listed photos, keeps the scores in AppState, and lists the photos scored
// below a threshold, lowest first, to mark them. The list is sorted once per change of the
// photos or the scores; moving the threshold only takes a longer or shorter part of it.
class BlurryPhotosView : public QWidget {
    Q_OBJECT
public:
    explicit BlurryPhotosView(AppState& appState, BlurryPhotosServices services = {},
                              QWidget* parent = nullptr);
    ~BlurryPhotosView() override;

    enum class Content { noPhotos, start, scanning, results };
    Content content() const { return m_content; }

    double threshold() const { return m_threshold; }
    void setThreshold(double threshold);
    bool isScanning() const { return m_isScanning; }
    double scanProgress() const { return m_scanProgress; }
    // The photos listed now, in their order.
    QList<PhotoItem> blurryPhotos() const;

    void startScan();
    void cancelScan();
    void markAllBlurry();
    void selectAll();
    void rescan();

    CaptionedTileGridView* grid() const { return m_grid; }

private:
    void rebuildList();
    void refresh();
    void refreshResults();
    QWidget* buildScanning();
    QWidget* buildResults();
    void paintCaption(QPainter& painter, const QRectF& rect, const PhotoItem& item) const;

    // The captions' texts laid out once and drawn many times: a threshold step or a scroll
    // repaints every tile in view, and shaping their texts anew was most of that paint.
    struct CaptionTexts {
        static constexpr qsizetype kMaxNames = 4096;
        struct Name {
            double width = 0;
            QStaticText text;
        };
        CaptionTexts();
        const QStaticText& score(const QString& text);
        const QStaticText& name(const QString& fileName, double width);

        QFont scoreFont;
        QFont nameFont;
        double scoreLineHeight = 0;
        QHash<QString, QStaticText> scores;
        QHash<QString, Name> names; // by file name, elided to `width`
    };

    AppState& m_appState;
    BlurryPhotosServices m_services;
    mutable CaptionTexts m_captions;
    double m_threshold = 15;
    bool m_isScanning = false;
    double m_scanProgress = 0;
    Content m_content = Content::noPhotos;
    BlurryList m_list;

    ThumbnailRequester* m_requester;
    PhotoPrefixModel* m_model;
    QStackedWidget* m_pages;
    EmptyStateView* m_noPhotos;
    ScanPromptCard* m_start;
    ProgressRing* m_ring = nullptr;
    TextLabel* m_scanCount = nullptr;
    TextLabel* m_title = nullptr;
    TextLabel* m_size = nullptr;
    QSlider* m_slider = nullptr;
    TextLabel* m_thresholdValue = nullptr;
    QStackedWidget* m_listPages = nullptr;
    CaptionedTileGridView* m_grid = nullptr;
    PhotoTileDelegate* m_delegate = nullptr;
    EmptyStateView* m_noneBelow = nullptr;
    QWidget* m_noneBelowHolder = nullptr;
};

} // namespace orvanta
