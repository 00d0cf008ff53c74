/*
 * Runs the Live Photo screen: it scans the library, lists the Live Photos found with the size of
 * their movies, and previews the one selected. Scans and photo list changes go through recompute,
 * which rebuilds the rows from AppState, and then refresh, which chooses the page and updates its
 * widgets from the members. Size and preview loading run as background tasks whose results are
 * stored in members before refresh is called again. Code that changes state should therefore set
 * the members first and call refresh last.
 */
#include "ui/cleanup/live_photo_view.h"

#include "cleanup/live_photo_service.h"
#include "common/byte_count_formatter.h"
#include "common/plural.h"
#include "common/when_finished.h"
#include "platform/photos/photo_library.h"
#include "sources/live_photo_pair.h"
#include "sources/metadata_service.h"
#include "sources/photo_library_service.h"
#include "state/app_state.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/cleanup/cleanup_cards.h"
#include "ui/cleanup/live_photo_list.h"
#include "ui/cleanup/live_photo_player_view.h"
#include "ui/kit/action_button.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvanta {

// The screen's content is the page its pages show.
static_assert(int(LivePhotoView::Content::noneFound) == ScanScreenPages::nonePage &&
              int(LivePhotoView::Content::results) == ScanScreenPages::resultsPage);

namespace {

// The values are the indexes of the pages in m_body, so buildResults must insert the pages in this
// order.
enum BodyPage { sizesLoadingPage, splitPage };
// Indexes into m_paneStates, under the same rule: buildPreviewPane inserts its four pages in this
// order, and refreshPreview selects them by these values.
enum PanePage { loadingPane, livePane, stillPane, unavailablePane };

constexpr QSizeF kLivePhotoTarget{640, 640};
constexpr int kStillPixels = 900;

// Shared by the label's first text and by refreshPreview, which puts the hint back after a failure
// message has replaced it.
QString playHint()
{
    return QStringLiteral("Hover or click to play");
}

// A picture fitted into the widget, on rounded corners.
class StillImageView final : public QWidget {
public:
    // Keeps a reference and not a copy, so the image must outlive the widget, and whoever changes
    // the image has to call update.
    explicit StillImageView(const QImage& image)
        : m_image(image)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_image.isNull())
            return;
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // In a 328 by 328 widget a 900 by 600 picture becomes about 328 by 218.7 and starts about
        // 54.7 from the top. The clip follows this rectangle, so the corners of the picture are
        // rounded and not those of the widget.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
        const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        QPainterPath clip;
        clip.addRoundedRect(target, 12, 12);
        p.setClipPath(clip);
        p.drawImage(target, m_image);
    }

private:
    const QImage& m_image;
};

// The preview pane's background: black at 0.1.
class PaneBackground final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), black(0.1)); }
};

} // namespace

// The requester is built from m_services because the services parameter has already been moved
// from; m_services must stay declared ahead of m_requester. The body fills in services the caller
// left empty, builds the pages and then loads the current photos.
LivePhotoView::LivePhotoView(AppState& appState, LivePhotoServices services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(std::move(services))
    , m_requester(new ThumbnailRequester(
          m_services.tileThumbnails ? m_services.tileThumbnails : MediaThumbnailSource::listRows(),
          m_services.thumbnailEnvironment, this))
    , m_pages(new ScanScreenPages(this))
    , m_noPhotos(
          new EmptyStateView(QStringLiteral("livephoto"), QStringLiteral("No Photos Loaded"),
                             QStringLiteral("Add photos from your library or a folder first."),
                             QStringLiteral("Open Browser"),
                             [&appState] { appState.setCurrentScreen(Screen::browser); }))
    , m_prompt(new ScanPromptCard(QStringLiteral("livephoto"), Theme::textSecondary(),
                                  QStringLiteral("Live Photos"),
                                  QStringLiteral("Scan for Live Photos")))
    , m_scanning(new ScanCountCard(QStringLiteral("Scanning for Live Photos…")))
{
    setObjectName(QStringLiteral("livePhotos"));
    // The library has to be settled first, since the preview library and the Live Photo service
    // below are both made from it.
    if (!m_services.library)
        m_services.library = PhotoLibrary::shared();
    if (!m_services.previewLibrary)
        m_services.previewLibrary = std::make_shared<PhotoLibraryService>(m_services.library);
    if (!m_services.decodeStill)
        m_services.decodeStill = [](const QString& path, int pixels) {
            return MetadataService::decodedThumbnail(path, pixels);
        };
    m_livePhotoService = std::make_shared<LivePhotoService>(m_services.library);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    // buildResults runs as part of this call and creates the list, the pane and their labels.
    // recompute, refresh and the file access handler use those pointers, so they must come later.
    m_pages->setPages(m_noPhotos, m_prompt, m_scanning, buildResults(),
                      {QStringLiteral("Scan %1 to find Live Photos and their video portions."),
                       QStringLiteral("livephoto"), QStringLiteral("No Live Photos Found"),
                       QStringLiteral("None of your %1 are Live Photos."),
                       QStringLiteral("Your one photo is not a Live Photo.")});
    connect(m_prompt->button(), &QAbstractButton::clicked, this, &LivePhotoView::scanForLivePhotos);

    // The first callback is true for a record whose Live Photo state disagrees with the rows, such
    // as one that became a Live Photo but is not in m_itemIDs. The second rebuilds the rows only
    // when told to, but refreshes in either case.
    new PhotoListWatch(
        m_appState,
        [this](const PhotoItem& item) { return item.isLivePhoto() != m_itemIDs.contains(item.id); },
        [this](bool rebuild) {
            if (rebuild)
                recompute();
            refresh();
        },
        this);
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this,
            [this] { m_list->setFileAccessGeneration(m_appState.fileAccessGeneration()); });
    // Rows come before pages, because refresh decides by whether m_items is empty.
    recompute();
    refresh();
}

LivePhotoView::~LivePhotoView()
{
    // Leaving the screen stops the size computation before its next record.
    m_sizeStop.request_stop();
}

// Builds the widgets once and keeps pointers to those that change; refreshResults later only sets
// their texts, visibility and current page.
QWidget* LivePhotoView::buildResults()
{
    auto* page = new QWidget;
    const ResultsPage top =
        makeResultsPage(page, QStringLiteral("livePhotosTitle"), QStringLiteral("videoPortions"));
    QVBoxLayout* column = top.column;
    m_title = top.title;
    m_videoTotal = top.totals;
    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    right->addWidget(new TextLabel(QStringLiteral("Live Photos are left unchanged"),
                                   TextStyles::font(TextStyle::subheadline, QFont::Medium),
                                   Theme::textPrimary(), page),
                     0, Qt::AlignRight);
    right->addWidget(new TextLabel(QStringLiteral("Use a photo editor to edit an original Live "
                                                  "Photo."),
                                   TextStyles::font(TextStyle::caption), Theme::textSecondary(),
                                   page),
                     0, Qt::AlignRight);
    top.header->addLayout(right);

    m_body = new QStackedWidget(page);
    m_body->insertWidget(
        sizesLoadingPage,
        new ActivitySpinner(QStringLiteral("Calculating video portion sizes..."), 32));
    auto* split = new QWidget;
    auto* row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new LivePhotoList(m_appState, m_requester, split);
    // Sets the starting value, as the signal connected in the constructor reports only later
    // changes.
    m_list->setFileAccessGeneration(m_appState.fileAccessGeneration());
    connect(m_list, &LivePhotoList::photoTapped, this, &LivePhotoView::selectPhoto);
    // Only the list stretches, so it takes the whole width while the pane and divider are hidden.
    row->addWidget(m_list, 1);
    m_paneDivider = makeDivider(split, Qt::Vertical);
    row->addWidget(m_paneDivider);
    m_pane = buildPreviewPane();
    row->addWidget(m_pane);
    m_body->insertWidget(splitPage, split);
    column->addWidget(m_body, 1);
    return page;
}

QWidget* LivePhotoView::buildPreviewPane()
{
    auto* pane = new PaneBackground;
    pane->setObjectName(QStringLiteral("previewPane"));
    // With margins of 16 on both sides this leaves 360 - 32 = 328, exactly the player's fixed
    // width; change the three together.
    pane->setFixedWidth(360);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    m_paneStates = new QStackedWidget(pane);
    column->addWidget(m_paneStates);

    m_paneStates->insertWidget(loadingPane,
                               new ActivitySpinner(QStringLiteral("Loading Live Photo…"), 20));

    auto* live = new QWidget;
    auto* liveColumn = new QVBoxLayout(live);
    liveColumn->setContentsMargins(16, 16, 16, 0);
    liveColumn->setSpacing(16);
    // Starts without a Live Photo, so nothing plays until refreshPreview hands one over.
    m_player = new LivePhotoPlayerView({}, live);
    m_player->setFixedSize(328, 328);
    auto* shadow = new QGraphicsDropShadowEffect(m_player);
    shadow->setColor(black(0.3));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    m_player->setGraphicsEffect(shadow);
    liveColumn->addWidget(m_player, 0, Qt::AlignHCenter);
    auto* liveCaption = new QVBoxLayout;
    liveCaption->setSpacing(4);
    m_playerName =
        new TextLabel({}, TextStyles::font(TextStyle::headline), Theme::textPrimary(), live);
    m_playerName->setAlignment(Qt::AlignHCenter);
    liveCaption->addWidget(m_playerName);
    m_playerHint = new TextLabel(playHint(), TextStyles::font(TextStyle::caption),
                                 Theme::textSecondary(), live);
    m_playerHint->setObjectName(QStringLiteral("playerHint"));
    m_playerHint->setAlignment(Qt::AlignHCenter);
    // The hint also carries the failure message, which may be a long sentence followed by the
    // player's own detail on a second line.
    m_playerHint->setWordWrap(true);
    liveCaption->addWidget(m_playerHint);
    // A movie that cannot be played says so where the hint to play it stood.
    connect(m_player, &LivePhotoPlayerView::playbackFailed, this, [this](const QString& message) {
        m_playerHint->setText(message);
        m_playerHint->setColor(Theme::systemOrange());
    });
    liveColumn->addLayout(liveCaption);
    liveColumn->addStretch(1);
    m_paneStates->insertWidget(livePane, live);

    auto* still = new QWidget;
    auto* stillColumn = new QVBoxLayout(still);
    stillColumn->setContentsMargins(16, 16, 16, 16);
    stillColumn->setSpacing(16);
    // Tied to m_previewStill by reference, so selecting another photo needs no new widget, only an
    // update.
    m_stillImage = new StillImageView(m_previewStill);
    m_stillImage->setParent(still);
    m_stillImage->setFixedHeight(328);
    stillColumn->addWidget(m_stillImage);
    m_stillName =
        new TextLabel({}, TextStyles::font(TextStyle::headline), Theme::textPrimary(), still);
    m_stillName->setAlignment(Qt::AlignHCenter);
    stillColumn->addWidget(m_stillName);
    auto* stillHint =
        new TextLabel(QStringLiteral("Still preview"), TextStyles::font(TextStyle::caption),
                      Theme::textSecondary(), still);
    stillHint->setAlignment(Qt::AlignHCenter);
    stillColumn->addWidget(stillHint);
    stillColumn->addStretch(1);
    m_paneStates->insertWidget(stillPane, still);

    auto* unavailable = new QWidget;
    auto* unavailableColumn = new QVBoxLayout(unavailable);
    unavailableColumn->setSpacing(8);
    unavailableColumn->addStretch(1);
    unavailableColumn->addWidget(
        new SymbolView(QStringLiteral("livephoto"), 36, Theme::textSecondary(), unavailable), 0,
        Qt::AlignHCenter);
    unavailableColumn->addWidget(new TextLabel(QStringLiteral("Preview unavailable"),
                                               TextStyles::font(TextStyle::subheadline),
                                               Theme::textSecondary(), unavailable),
                                 0, Qt::AlignHCenter);
    unavailableColumn->addStretch(1);
    m_paneStates->insertWidget(unavailablePane, unavailable);
    return pane;
}

// Fills the rows and the ID set in the same pass so that they agree; the watch compares incoming
// records with the set to tell whether the rows are out of date.
void LivePhotoView::recompute()
{
    m_items.clear();
    m_itemIDs.clear();
    for (const PhotoItem& item : m_appState.photos())
        if (item.isLivePhoto()) {
            m_items.append(item);
            m_itemIDs.insert(item.id);
        }
    m_list->setItems(m_items);
}

// showFor receives the photo count, whether there are rows, and refreshResults as the callback for
// the results page. The page number it returns is stored as Content, which works because the
// values asserted at the top match.
void LivePhotoView::refresh()
{
    m_content = Content(m_pages->showFor(m_appState.photos().size(), !m_items.isEmpty(),
                                         [this] { refreshResults(); }));
}

void LivePhotoView::refreshResults()
{
    m_title->setText(counted(m_items.size(), u"Live Photo", u"Live Photos"));
    // Adds up the known movie sizes: 3,000,000 and 2,500,000 bytes give 5,500,000. Before sizes
    // have been loaded the sum is 0 and the line is hidden, so no empty total appears.
    std::int64_t total = 0;
    for (std::int64_t size : std::as_const(m_videoSizes))
        total += size;
    m_videoTotal->setVisible(total > 0);
    m_videoTotal->setText(total > 0 ? QStringLiteral("Video portions: ") +
                                          ByteCountFormatter::string(total)
                                    : QString());
    m_body->setCurrentIndex(m_isLoadingSizes ? sizesLoadingPage : splitPage);
    // The divider and the pane share one condition, so the list never ends in a stray line with no
    // pane beside it.
    m_paneDivider->setVisible(m_selected.has_value());
    m_pane->setVisible(m_selected.has_value());
    refreshPreview();
}

// Derives the pane's state from the members instead of storing it. The order of the checks
// matters: loading outranks any content, a Live Photo outranks a still, and a finished load that
// left neither counts as unavailable.
LivePhotoView::Preview LivePhotoView::preview() const
{
    if (!m_selected)
        return Preview::none;
    if (m_isLoadingPreview)
        return Preview::loading;
    if (m_previewLivePhoto)
        return Preview::livePhoto;
    if (!m_previewStill.isNull())
        return Preview::still;
    return Preview::unavailable;
}

QString LivePhotoView::playerHintText() const
{
    return m_playerHint->text();
}

std::optional<QString> LivePhotoView::selectedID() const
{
    return m_selected ? std::optional<QString>(m_selected->id) : std::nullopt;
}

// Brings the pane in line with preview(). It may run many times for the same selection, so each
// step has to be harmless when repeated.
void LivePhotoView::refreshPreview()
{
    switch (preview()) {
    case Preview::none:
        // Nothing to draw here: without a selection refreshResults has already hidden the pane.
        return;
    case Preview::loading:
        m_paneStates->setCurrentIndex(loadingPane);
        break;
    case Preview::livePhoto:
        // Compared before setLivePhoto, which replaces the player's object. The hint is reset only
        // for a different Live Photo, so a failure message survives further refreshes, and
        // resetting first means a failure reported while the new movie is set is not overwritten.
        if (m_player->livePhoto() != m_previewLivePhoto) {
            m_playerHint->setText(playHint());
            m_playerHint->setColor(Theme::textSecondary());
        }
        // Giving the player the object it already has changes nothing, so a refresh does not
        // restart the movie.
        m_player->setLivePhoto(m_previewLivePhoto);
        m_playerName->setText(m_selected->fileName);
        m_paneStates->setCurrentIndex(livePane);
        break;
    case Preview::still:
        m_stillName->setText(m_selected ? m_selected->fileName : QStringLiteral("Live Photo"));
        // The widget reads the image by reference and cannot notice that it was replaced.
        m_stillImage->update();
        m_paneStates->setCurrentIndex(stillPane);
        break;
    case Preview::unavailable:
        m_paneStates->setCurrentIndex(unavailablePane);
        break;
    }
}

// Shows the scanning page, passes progress on to it, and when the scan ends reads the rows back
// from AppState; the outcome argument itself is not used. Sizes are loaded only if there are rows
// to measure.
void LivePhotoView::scanForLivePhotos()
{
    m_pages->startScan(0);
    refresh();
    startLivePhotoScan(
        &m_appState, this,
        [this](int processed, int total) { m_pages->scanProgressed(processed, total); },
        [this](const LivePhotoScanOutcome&) {
            // The scan is closed before the rows are rebuilt and the page chosen, so refresh sees
            // the finished state.
            m_pages->scanFinished();
            recompute();
            refresh();
            if (!m_items.isEmpty())
                loadVideoSizes();
        },
        m_services.library);
}

// Measures the movies of the current rows in the background, with a spinner in place of the list
// until the sizes arrive.
void LivePhotoView::loadVideoSizes()
{
    m_isLoadingSizes = true;
    refresh();
    // Asks an earlier run to stop. A stop source cannot be used again after a request, so the new
    // run needs a fresh one or its token would be stopped from the start.
    m_sizeStop.request_stop();
    m_sizeStop = std::stop_source();
    // The task captures copies of the service pointer, the rows and the token and nothing of the
    // view, so it can outlast the screen.
    auto future = QtConcurrent::run(
        [service = m_livePhotoService, items = m_items, stop = m_sizeStop.get_token()] {
            return service->videoPortionSizes(items, stop);
        });
    whenFinished(future, this, [this](QHash<QString, std::int64_t> sizes) {
        m_videoSizes = std::move(sizes);
        m_isLoadingSizes = false;
        // The list keeps its own copy for the row labels, while the view's copy feeds the total in
        // the header.
        m_list->setVideoSizes(m_videoSizes);
        refresh();
    });
}

// Shows the pane as loading at once and then fetches the preview by one of two routes: through the
// photo library for a record with an asset identifier, or from disk for one with a file URL.
void LivePhotoView::selectPhoto(const PhotoItem& item)
{
    m_selected = item;
    // The old preview is dropped before refresh, so the pane never shows the previous picture
    // under the new name.
    m_previewLivePhoto.reset();
    m_previewStill = QImage();
    m_isLoadingPreview = true;
    m_list->setSelectedID(item.id);
    refresh();

    // Copied because item refers into the list's rows, which may be replaced before the load ends.
    const QString id = item.id;
    // Each load is tagged with its record; only the latest selection takes its result.
    const auto apply = [this, id](std::shared_ptr<const LivePhoto> live, QImage still, bool found) {
        if (!found) {
            m_isLoadingPreview = false;
            refresh();
            return;
        }
        if (!m_selected || m_selected->id != id)
            return;
        // Both results and the flag are set before the refresh, since preview() reads them
        // together.
        m_previewLivePhoto = std::move(live);
        m_previewStill = std::move(still);
        m_isLoadingPreview = false;
        refresh();
    };
    // What a load can bring back: a Live Photo to play, a still alone, or neither, which ends as
    // unavailable. found is false only when the library has no asset for the identifier.
    struct Loaded {
        std::shared_ptr<const LivePhoto> live;
        QImage still;
        bool found = true;
    };
    QFuture<Loaded> future;
    // The asset identifier wins when a record has a file URL as well.
    if (item.assetIdentifier) {
        future =
            QtConcurrent::run([library = m_services.previewLibrary, asset = *item.assetIdentifier] {
                const QList<PhotoAsset> assets = library->fetchAssets({asset});
                if (assets.isEmpty())
                    return Loaded{{}, {}, false};
                // If the library returns nothing, live becomes null while found stays true, and
                // the pane shows the preview as unavailable.
                std::optional<LivePhoto> live =
                    library->requestLivePhoto(assets.first(), kLivePhotoTarget);
                return Loaded{
                    live ? std::make_shared<const LivePhoto>(std::move(*live)) : nullptr, {}, true};
            });
    } else if (item.fileURL) {
        // A still kept as a file plays the movie joined to it, as a library
        // Live Photo plays its own; without one it shows the still alone.
        future = QtConcurrent::run(
            [decode = m_services.decodeStill, path = item.fileURL->toLocalFile()] {
                QImage still = decode(path, kStillPixels);
                const QString movie = LivePhotoPair::joinedMovie(path);
                // Without a movie the still is returned alone. A still that could not be decoded
                // ends here too, even if a movie exists, and its null image makes the preview
                // unavailable.
                if (movie.isEmpty() || still.isNull())
                    return Loaded{nullptr, std::move(still), true};
                // Taken before the image is moved: braces are evaluated from left to right, so a
                // size read inside them would come from an already emptied image.
                const QSize size = still.size();
                return Loaded{
                    std::make_shared<const LivePhoto>(LivePhoto{std::move(still), movie, size}),
                    {},
                    true};
            });
    } else {
        // The record has neither source, so there is nothing to wait for; clearing the flag turns
        // the pane from loading to unavailable.
        m_isLoadingPreview = false;
        refresh();
        return;
    }
    // Both routes fill the same future type, so a single handler stores the result whichever way
    // it was loaded.
    whenFinished(future, this,
                 [apply](Loaded loaded) { apply(loaded.live, loaded.still, loaded.found); });
}

} // namespace orvanta
