/*
 * Shows one of four pages: nothing to scan, an offer to scan, scan progress, or the photos whose
 * sharpness score falls below a threshold. The scores live in AppState; when they change, or when
 * a photo joins or leaves the list, rebuildList sorts m_list anew and hands the model the sorted
 * list with the number of rows to show. Moving the threshold changes that number and the texts
 * around the grid, without a new sort. refresh picks the page from the current state and reads
 * m_list, so rebuildList has to run first when the list may have changed.
 */
#include "ui/cleanup/blurry_photos_view.h"

#include "cleanup/blur_scan.h"
#include "common/byte_count_formatter.h"
#include "common/plural.h"
#include "state/app_state.h"
#include "ui/browse/photo_tile_delegate.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/cleanup/captioned_tile_grid_view.h"
#include "ui/cleanup/cleanup_cards.h"
#include "ui/cleanup/photo_prefix_model.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QSlider>
#include <QStackedWidget>
#include <QStaticText>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanta {

namespace {

// The values are also the indexes of the pages in m_pages, so their order must match the order of
// the insertWidget calls in the constructor.
enum Page { noPhotosPage, startPage, scanningPage, resultsPage };
// Indexes into m_listPages in the same way, filled in buildResults.
enum ListPage { gridPage, nonePage };

// The upper bounds are exclusive: 9.9 is red, 10 is orange and 20 is already yellow. With the
// threshold at its initial 15, the listed scores are thus red or orange.
QColor scoreColor(double score)
{
    if (score < 10)
        return Theme::systemRed();
    if (score < 20)
        return Theme::systemOrange();
    return Theme::systemYellow();
}

// Keeps the size and weight of the system font and swaps its families; the style hint steers Qt to
// another fixed-width font where neither family is installed. Digits of equal width keep a number
// steady while it changes.
QFont monospaced(qreal size, QFont::Weight weight)
{
    QFont font = TextStyles::systemFont(size, weight);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

CaptionedTileGridView::Spec gridSpec()
{
    // Score row (6 + 10) and one caption line (6 + 14) under the 140-point tile.
    return {.captionHeight = 36};
}

} // namespace

// scoreLineHeight is measured from scoreFont, so scoreFont must stay declared before it: members
// are initialised in declaration order, whatever the order written here.
BlurryPhotosView::CaptionTexts::CaptionTexts()
    : scoreFont(monospaced(10, QFont::DemiBold))
    , nameFont(TextStyles::font(TextStyle::caption2))
    , scoreLineHeight(QFontMetricsF(scoreFont).height())
{
}

// Keyed by the printed number, so photos whose scores round to the same whole number share one
// layout. The reference points into the hash and must be used before the next call, since an
// insertion can move the entries.
const QStaticText& BlurryPhotosView::CaptionTexts::score(const QString& text)
{
    auto found = scores.find(text);
    if (found == scores.end()) {
        QStaticText laidOut(text);
        // By default QStaticText guesses the format from the content; plain text skips the guess.
        laidOut.setTextFormat(Qt::PlainText);
        found = scores.insert(text, laidOut);
    }
    return *found;
}

// An entry is reused when both the file name and the width match, so two photos of the same name
// share it. A new width replaces the entry in place and does not trigger the clearing, as the hash
// does not grow. As with score, the reference is good until the next call.
const QStaticText& BlurryPhotosView::CaptionTexts::name(const QString& fileName, double width)
{
    auto found = names.find(fileName);
    if (found != names.end() && found->width == width)
        return found->text;
    // Bounded: a long scroll through many thousand photos starts over now and then.
    if (found == names.end() && names.size() >= kMaxNames)
        names.clear();
    // The middle is cut out, so the start of the name and its extension stay readable.
    const QString elided = QFontMetricsF(nameFont).elidedText(fileName, Qt::ElideMiddle, width);
    QStaticText laidOut(elided);
    // A file name may contain something like "<b>", which must be drawn as it is and not read as
    // markup.
    laidOut.setTextFormat(Qt::PlainText);
    return names.insert(fileName, {width, laidOut})->text;
}

// m_services is declared before m_requester, so it is already filled when the requester is made;
// the parameter has been moved from by then and must not be read. The view and its callbacks keep
// a reference to appState, which therefore has to outlive the view.
BlurryPhotosView::BlurryPhotosView(AppState& appState, BlurryPhotosServices services,
                                   QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_services(std::move(services))
    , m_requester(new ThumbnailRequester(
          m_services.tileThumbnails ? m_services.tileThumbnails : MediaThumbnailSource::gridTiles(),
          m_services.thumbnailEnvironment, this))
    , m_model(new PhotoPrefixModel(appState, this))
    , m_pages(new QStackedWidget(this))
    , m_noPhotos(new EmptyStateView(
          QStringLiteral("camera.metering.unknown"), QStringLiteral("No Photos to Scan"),
          QStringLiteral("Add photos to detect blurry ones."), QStringLiteral("Open Browser"),
          [&appState] { appState.setCurrentScreen(Screen::browser); }))
    , m_start(new ScanPromptCard(QStringLiteral("camera.metering.spot"), Theme::systemOrange(),
                                 QStringLiteral("Blur Detection"), QStringLiteral("Start Scan")))
{
    setObjectName(QStringLiteral("blurryPhotos"));
    // Without a starter from the caller the real scan is used, so startScan can call
    // m_services.startScan without testing it.
    if (!m_services.startScan)
        m_services.startScan = [](AppState* state, QObject* view, auto onProgress,
                                  auto onFinished) {
            startBlurScan(state, view, std::move(onProgress), std::move(onFinished));
        };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    m_start->button()->setTint(Theme::systemOrange());
    connect(m_start->button(), &QAbstractButton::clicked, this, &BlurryPhotosView::startScan);
    // Inserted in the order of Page, so that each page lands on its own index. The two build calls
    // also set m_ring, m_grid and the labels, which refresh and the handlers below use without a
    // null check; they must come before the first refresh.
    m_pages->insertWidget(noPhotosPage, m_noPhotos);
    m_pages->insertWidget(startPage, m_start);
    m_pages->insertWidget(scanningPage, buildScanning());
    m_pages->insertWidget(resultsPage, buildResults());

    // Marks, locks or fields of named photos: the list changes only when one of them now belongs
    // in it or out of it (a favourite set, a type changed).
    new PhotoListWatch(
        m_appState,
        [this](const PhotoItem& item) {
            // A photo without a score cannot be in the list, whatever else changed about it.
            if (!m_appState.blurScores().contains(item.id))
                return false;
            const bool listable = !item.isFavorite && item.mediaType != PhotoItem::MediaType::video;
            // Rebuilds when the wanted state and the present one differ: a listed photo made a
            // favourite gives false against true, so the list is sorted again. A favourite that
            // was not listed gives false twice and costs nothing.
            return listable != m_model->listHolds(item.id);
        },
        [this](bool rebuild) {
            if (rebuild)
                rebuildList();
            // Runs without a rebuild too, since the page and its texts also depend on the number
            // of photos.
            refresh();
        },
        this);
    connect(&m_appState, &AppState::blurScoresChanged, this, [this] {
        rebuildList();
        refresh();
    });
    connect(&m_appState, &AppState::fileAccessGenerationChanged, this,
            [this] { m_grid->setFileAccessGeneration(m_appState.fileAccessGeneration()); });
    // AppState may already hold scores from an earlier scan, in which case the view opens on the
    // results at once.
    rebuildList();
    refresh();
}

BlurryPhotosView::~BlurryPhotosView() = default;

// Makes the progress page and sets m_ring and m_scanCount, which refresh updates. The card is made
// without a parent; m_pages takes ownership when it is inserted.
QWidget* BlurryPhotosView::buildScanning()
{
    auto* card = new CenteredCard(24);
    m_ring = new ProgressRing(0, 10, 120, true, white(0.12), Theme::systemOrange(), card->card());
    card->column()->addWidget(m_ring, 0, Qt::AlignHCenter);
    card->column()->addWidget(new TextLabel(QStringLiteral("Analyzing photo sharpness..."),
                                            TextStyles::font(TextStyle::title3),
                                            Theme::textSecondary(), card->card()),
                              0, Qt::AlignHCenter);
    m_scanCount = new TextLabel({}, TextStyles::font(TextStyle::caption), Theme::textTertiary(),
                                card->card());
    m_scanCount->setObjectName(QStringLiteral("scanCount"));
    card->column()->addWidget(m_scanCount, 0, Qt::AlignHCenter);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), ActionButton::Style::bordered,
                                    ActionButton::ControlSize::regular, card->card());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, &BlurryPhotosView::cancelScan);
    card->column()->addWidget(cancel, 0, Qt::AlignHCenter);
    return card;
}

// Makes the results page: title, buttons and threshold row above, and below them a stack that
// holds either the grid or the message that nothing is under the threshold. It sets the pointers
// refreshResults writes to.
QWidget* BlurryPhotosView::buildResults()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(16, 16, 16, 16);
    controls->setSpacing(12);
    auto* top = new QHBoxLayout;
    const ResultsTitle titles =
        makeResultsTitle(page, QStringLiteral("blurryTitle"), QStringLiteral("blurrySize"));
    m_title = titles.title;
    m_size = titles.totals;
    top->addLayout(titles.column);
    top->addStretch(1);
    auto* selectAll = new ActionButton(QStringLiteral("Select All"));
    selectAll->setObjectName(QStringLiteral("selectAllButton"));
    auto* markAll =
        new ActionButton(QStringLiteral("Mark All Blurry"), ActionButton::Style::borderedProminent);
    markAll->setObjectName(QStringLiteral("markAllButton"));
    markAll->setSymbol(QStringLiteral("checkmark.circle.fill"));
    markAll->setTint(Theme::systemOrange());
    auto* rescan = new ActionButton(QStringLiteral("Re-Scan"));
    rescan->setObjectName(QStringLiteral("rescanButton"));
    rescan->setSymbol(QStringLiteral("arrow.clockwise"));
    // The buttons have no parent yet; they get the page as parent when their layout is added to
    // the page's column. Without a focus policy, a click on them leaves the keyboard focus where
    // it was.
    for (ActionButton* button : {selectAll, markAll, rescan}) {
        button->setFocusPolicy(Qt::NoFocus);
        top->addWidget(button);
    }
    connect(selectAll, &QAbstractButton::clicked, this, &BlurryPhotosView::selectAll);
    connect(markAll, &QAbstractButton::clicked, this, &BlurryPhotosView::markAllBlurry);
    connect(rescan, &QAbstractButton::clicked, this, &BlurryPhotosView::rescan);
    controls->addLayout(top);

    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    second->addWidget(new TextLabel(QStringLiteral("Threshold"),
                                    TextStyles::font(TextStyle::subheadline),
                                    Theme::textSecondary(), page));
    const auto endLabel = [page](const QString& text) {
        return new TextLabel(text, TextStyles::font(TextStyle::caption2), Theme::textTertiary(),
                             page);
    };
    auto* slider = new QHBoxLayout;
    slider->setSpacing(6);
    slider->addWidget(endLabel(QStringLiteral("0")));
    m_slider = new QSlider(Qt::Horizontal, page);
    m_slider->setObjectName(QStringLiteral("thresholdSlider"));
    m_slider->setAccessibleName(QStringLiteral("Blur Threshold"));
    // The same bounds as the clamp in setThreshold. The range is set before the value because
    // setValue clamps to it.
    m_slider->setRange(0, 100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(5);
    m_slider->setValue(int(m_threshold));
    slider->addWidget(m_slider, 1);
    slider->addWidget(endLabel(QStringLiteral("100")));
    second->addLayout(slider, 1);
    m_thresholdValue = new TextLabel(
        {}, monospaced(TextStyles::metrics(TextStyle::subheadline).size, QFont::Normal),
        Theme::textPrimary(), page);
    m_thresholdValue->setObjectName(QStringLiteral("thresholdValue"));
    // A fixed width and right alignment keep the slider from changing its length when the number
    // goes from 9 to 10 or from 99 to 100.
    m_thresholdValue->setFixedWidth(36);
    m_thresholdValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    second->addWidget(m_thresholdValue);
    second->addWidget(new TextLabel(QStringLiteral("Lower = stricter"),
                                    TextStyles::font(TextStyle::caption), Theme::textTertiary(),
                                    page));
    controls->addLayout(second);
    column->addLayout(controls);
    column->addWidget(makeDivider(page));
    // The slider deals in whole numbers, so a fractional threshold can come only from a direct
    // call of setThreshold.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { setThreshold(value); });

    m_listPages = new QStackedWidget(page);
    m_grid = new CaptionedTileGridView(gridSpec());
    m_grid->setObjectName(QStringLiteral("blurryGrid"));
    m_delegate = new PhotoTileDelegate(m_appState, m_requester, m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_model);
    m_grid->showOnScreen(m_requester, m_appState.fileAccessGeneration());
    // The selection is looked up in AppState for each painted tile, so the grid keeps no copy that
    // could fall out of step.
    m_grid->setSelectionTest(
        [this](const QString& id) { return m_appState.selectedPhotoIDs().contains(id); });
    m_grid->setCaptionPainter([this](QPainter& painter, const QRectF& rect, const PhotoItem& item) {
        paintCaption(painter, rect, item);
    });
    connect(m_grid, &CaptionedTileGridView::photoClicked, &m_appState, &AppState::toggleMark);
    m_listPages->insertWidget(gridPage, m_grid);
    // A lasting page around a message that refreshResults deletes and makes again, so nonePage
    // keeps its index in the stack.
    m_noneBelowHolder = new QWidget;
    auto* holder = new QVBoxLayout(m_noneBelowHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_listPages->insertWidget(nonePage, m_noneBelowHolder);
    column->addWidget(m_listPages, 1);
    return page;
}

// Draws the score row and the file name into the strip under a tile. With the 36-point caption the
// row takes 6 to 16 and the name starts at 22, leaving 14 for its line. A photo without a score
// gets no row, and its name moves up to 6.
void BlurryPhotosView::paintCaption(QPainter& painter, const QRectF& rect,
                                    const PhotoItem& item) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    double y = rect.top() + 6;
    const auto score = m_appState.blurScores().constFind(item.id);
    if (score != m_appState.blurScores().cend()) {
        const QColor color = scoreColor(*score);
        const QRectF text(rect.right() - 22, y, 22, 10);
        // The bar is 4 high in a row of 10, hence the 3 above it. In a 140-point tile it is 140 -
        // 22 - 6 = 112 wide, and a score of 25 fills 28 of that.
        const QRectF bar(rect.left(), y + 3, rect.width() - 22 - 6, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.12));
        painter.drawRoundedRect(bar, 2, 2);
        // Scores above 100 fill the bar and do not run past it; at zero no fill is drawn.
        const double fraction = std::clamp(*score / 100.0, 0.0, 1.0);
        if (fraction > 0) {
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fraction, 4), 2, 2);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setFont(m_captions.scoreFont);
        painter.setPen(color);
        // The number is rounded but the colour comes from the exact score, so 9.6 prints as 10 and
        // is still red.
        const QStaticText& number = m_captions.score(QString::number(*score, 'f', 0));
        // drawStaticText takes the top left corner, so right alignment and vertical centring are
        // worked out here. A line taller than the 10-point row gets a negative offset and sticks
        // out equally above and below.
        painter.drawStaticText(
            QPointF(text.right() - number.size().width(),
                    text.top() + (text.height() - m_captions.scoreLineHeight) / 2),
            number);
        y += 10 + 6;
    }
    painter.setFont(m_captions.nameFont);
    painter.setPen(Theme::textSecondary());
    const QStaticText& name = m_captions.name(item.fileName, rect.width());
    painter.drawStaticText(QPointF(rect.left() + (rect.width() - name.size().width()) / 2, y),
                           name);
}

// Sorts once and gives the model the whole list with the count under the present threshold. It
// leaves the page and the labels alone; callers follow it with refresh.
void BlurryPhotosView::rebuildList()
{
    m_list.rebuild(m_appState.photos(), m_appState.blurScores());
    m_model->setPhotos(m_list.sorted(), m_list.countBelow(m_threshold));
}

// Reached from the slider and from direct calls. Values outside 0 to 100 are clamped, and an
// unchanged value ends here without touching the model.
void BlurryPhotosView::setThreshold(double threshold)
{
    threshold = std::clamp(threshold, 0.0, 100.0);
    if (threshold == m_threshold)
        return;
    m_threshold = threshold;
    if (m_slider && m_slider->value() != int(threshold)) {
        // Unblocked, the slider would call back with its whole number: going from 15 to 20.5 moves
        // it to 20, and its signal would then overwrite 20.5 with 20.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(int(threshold));
    }
    // The order does not depend on the threshold, so a new row count is enough.
    m_model->setCount(m_list.countBelow(m_threshold));
    refreshResults();
}

QList<PhotoItem> BlurryPhotosView::blurryPhotos() const
{
    return m_list.photosBelow(m_threshold);
}

// The order of the tests is the rule: no photos wins over a running scan, and a running scan wins
// over scores already stored, so the ring stays up while scores arrive. One score is enough for
// the results page, even if nothing lies below the threshold.
void BlurryPhotosView::refresh()
{
    const qint64 photoCount = m_appState.photos().size();
    if (photoCount == 0)
        m_content = Content::noPhotos;
    else if (m_isScanning)
        m_content = Content::scanning;
    else if (!m_appState.blurScores().isEmpty())
        m_content = Content::results;
    else
        m_content = Content::start;

    switch (m_content) {
    case Content::noPhotos:
        m_pages->setCurrentIndex(noPhotosPage);
        break;
    case Content::start:
        // Says what the measure is: the steepness of the photo's edges (edgeSharpness).
        m_start->setText(QStringLiteral("Scan %1 to find blurry ones using edge sharpness "
                                        "analysis.")
                             .arg(counted(photoCount, u"photo", u"photos", true)));
        m_pages->setCurrentIndex(startPage);
        break;
    case Content::scanning: {
        m_ring->setProgress(m_scanProgress);
        // Derived from the fraction and the present number of photos, not from the scan's own
        // count: 0.25 of 200 photos reads "50 of 200". Fractions of a photo are cut off.
        const qint64 done = qint64(double(photoCount) * m_scanProgress);
        m_scanCount->setText(
            QStringLiteral("%1 of %2").arg(done).arg(counted(photoCount, u"photo", u"photos")));
        m_pages->setCurrentIndex(scanningPage);
        break;
    }
    case Content::results:
        refreshResults();
        m_pages->setCurrentIndex(resultsPage);
        break;
    }
}

// Updates the title, total size and threshold text, then chooses between grid and message. The
// threshold is printed without its fraction, so 15.7 reads 15.
void BlurryPhotosView::refreshResults()
{
    const qsizetype count = m_list.countBelow(m_threshold);
    m_title->setText(counted(count, u"blurry photo", u"blurry photos"));
    m_size->setText(ByteCountFormatter::string(m_list.sizeBelow(m_threshold)));
    m_thresholdValue->setText(QString::number(qint64(m_threshold)));
    if (count > 0) {
        m_listPages->setCurrentIndex(gridPage);
        return;
    }
    // The empty state names the threshold; made again when it changes.
    delete m_noneBelow;
    m_noneBelow = new EmptyStateView(
        QStringLiteral("checkmark.circle"), QStringLiteral("No Blurry Photos Found"),
        QStringLiteral("All your photos are sharp at the current threshold of %1.")
            .arg(qint64(m_threshold)));
    // Deleting the former message also took it out of this layout, so the holder never has more
    // than one.
    m_noneBelowHolder->layout()->addWidget(m_noneBelow);
    m_listPages->setCurrentIndex(nonePage);
}

// The flag and the progress are reset and shown before the starter runs, so a starter that reports
// at once finds them ready.
void BlurryPhotosView::startScan()
{
    m_isScanning = true;
    m_scanProgress = 0;
    refresh();
    m_services.startScan(
        &m_appState, this,
        [this](qint64 measured, qint64 total) {
            // A total of zero counts as one, which gives 0 and not a division by zero. After a
            // cancel the fraction is still recorded, but the page is left alone.
            m_scanProgress = double(measured) / double(std::max<qint64>(total, 1));
            if (m_isScanning)
                refresh();
        },
        [this] {
            m_scanProgress = 1;
            m_isScanning = false;
            // Leads to the results if there are scores, and back to the start page if the scan
            // stored none.
            refresh();
        });
}

void BlurryPhotosView::cancelScan()
{
    // The measuring goes on; what it returns is still stored, as the scores stay valid.
    m_isScanning = false;
    // Shows the results if some scores are already stored, otherwise the start page.
    refresh();
}

// The old scores are dropped before the scan starts, so they cannot stand beside new ones.
// Cancelling before a new score is stored therefore ends on the start page. The threshold is kept.
void BlurryPhotosView::rescan()
{
    m_appState.setBlurScores({});
    startScan();
}

// Marks every photo under the threshold, in view or not: the list is sorted lowest first, so these
// are its first `count` entries. The ids are collected first and handed over in one call, because
// a change in AppState can come back here and rebuild m_list.
void BlurryPhotosView::markAllBlurry()
{
    QList<QString> ids;
    const auto& sorted = *m_list.sorted();
    const qsizetype count = m_list.countBelow(m_threshold);
    ids.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        ids.append(sorted[i].id);
    m_appState.markPhotos(ids);
}

// Adds to the selection and does not replace it: with 3 photos selected, 2 of them among 10
// listed, 11 are selected afterwards. The set is changed as a copy and stored once.
void BlurryPhotosView::selectAll()
{
    PhotoIDSet selected = m_appState.selectedPhotoIDs();
    const auto& sorted = *m_list.sorted();
    const qsizetype count = m_list.countBelow(m_threshold);
    for (qsizetype i = 0; i < count; ++i)
        selected.insert(sorted[i].id);
    m_appState.setSelectedPhotoIDs(std::move(selected));
}

} // namespace orvanta
