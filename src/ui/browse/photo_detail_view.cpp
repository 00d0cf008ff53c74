/*
 * Shows one photo in a dialog of its own, with controls to mark, lock, share and zoom. The dialog
 * works on m_item, its own copy of the photo, which setItem() or a change in AppState replaces;
 * refresh() then brings the texts, badges and the page in the image area into line. startLoading()
 * requests the picture and imageLoaded() takes it in, with a stop source and the photo's id
 * keeping out results for an earlier photo. The zoom controls follow the image widget's state.
 * Copying and saving use the loaded image, and a save encodes and writes on a worker thread.
 */
#include "ui/browse/photo_detail_view.h"

#include "common/atomic_file.h"
#include "common/dialog_service.h"
#include "common/post_to.h"
#include "state/app_state.h"
#include "ui/browse/detail_image_loader.h"
#include "ui/browse/detail_texts.h"
#include "ui/browse/zoom_pan_image_widget.h"
#include "ui/kit/action_button.h"
#include "ui/kit/activity_spinner.h"
#include "ui/kit/divider.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/sheet_window.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvanta {

namespace {

// The translucent bar behind the header and the footer.
class MaterialBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), white(0.05));
    }
};

// A symbol and a caption side by side ("Marked" in red).
QWidget* badge(const QString& name, const QString& symbol, const QString& text, const QColor& color,
               QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QFont font = TextStyles::font(TextStyle::caption);
    // A font sized in points reports a pixelSize() of -1; the symbol then gets 12.
    row->addWidget(new SymbolView(symbol, font.pixelSize() > 0 ? font.pixelSize() : 12, color));
    row->addWidget(new TextLabel(text, font, color));
    return widget;
}

ActionButton* button(const QString& name, const QString& text, const QString& symbol,
                     QWidget* parent)
{
    auto* b = new ActionButton(text, ActionButton::Style::bordered,
                               ActionButton::ControlSize::regular, parent);
    b->setObjectName(name);
    if (!symbol.isEmpty())
        b->setSymbol(symbol);
    // A button that cannot take focus is not pressed again by Space after a click.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The suffix of the target decides the format: "trip.JPG" becomes JPEG, while "trip.png", "trip"
// and "trip.webp" all get PNG data. An empty result means that encoding failed.
QByteArray encoded(const QImage& image, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool jpeg = suffix == u"jpg" || suffix == u"jpeg";
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg)
        writer.setQuality(92);
    // JPEG has no alpha channel, so an image with one is first converted to an opaque format.
    const QImage source =
        jpeg && image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!writer.write(source))
        return {};
    return bytes;
}

// The single button is both the default and the cancel answer, and nothing waits for it. As this
// opens a dialog, it has to be called on the GUI thread.
void reportSaveFailure(const QString& reason)
{
    QuestionRequest request;
    request.title = QStringLiteral("The Image Could Not Be Saved");
    request.text = reason;
    request.buttons = {QStringLiteral("OK")};
    request.defaultButton = 0;
    request.cancelButton = 0;
    DialogService::instance().ask(request, {});
}

} // namespace

PhotoDetailView::PhotoDetailView(AppState& appState, PhotoItem item, QWidget* parent)
    : QDialog(parent)
    , m_appState(appState)
    , m_item(std::move(item))
{
    setWindowTitle(m_item.fileName);
    setMinimumSize(kMinimumSize);
    setModal(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new Divider(this));

    m_imageArea = new QStackedWidget(this);
    m_spinner = new ActivitySpinner(QStringLiteral("Loading\u2026"), 24, m_imageArea);
    m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
    m_imageWidget = new ZoomPanImageWidget(m_imageArea);
    m_imageArea->addWidget(m_spinner);
    m_imageArea->addWidget(m_imageWidget);
    column->addWidget(m_imageArea, 1);
    column->addWidget(buildFooter());

    connect(m_imageWidget, &ZoomPanImageWidget::zoomStateChanged, this,
            &PhotoDetailView::refreshZoomControls);
    // The footer's "Use − / + to zoom": the keys do what the two magnifier buttons do.
    const auto zoomKey = [this](QKeyCombination key, bool in) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, in] {
            // The shortcuts also work while the photo is loading or its file is missing, when
            // there is nothing to zoom.
            if (!hasImage())
                return;
            // The buttons' enabled state carries the zoom limits, so the keys stop where the
            // buttons do.
            if (in && m_zoomInButton->isEnabled())
                m_imageWidget->zoomIn();
            else if (!in && m_zoomOutButton->isEnabled())
                m_imageWidget->zoomOut();
        });
    };
    // On many keyboards plus is Shift with the equals key, so the bare equals key zooms in too.
    // The keypad keys carry a modifier of their own and need separate entries.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Plus), QKeyCombination(Qt::Key_Equal),
                                      QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)})
        zoomKey(key, true);
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Minus), QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus)})
        zoomKey(key, false);
    connect(&m_appState, &AppState::photosChanged, this, &PhotoDetailView::followAppState);

    m_shareMenu = new QMenu(this);
    m_shareMenu->addAction(QStringLiteral("Copy Image"), this, &PhotoDetailView::copyImage);
    m_shareMenu->addAction(QStringLiteral("Save Image As\u2026"), this,
                           &PhotoDetailView::saveImageAs);

    // The header, the footer and the image area have to exist by now, because both refresh
    // functions write to their widgets without checking them.
    refresh();
    refreshZoomControls();
    startLoading();
}

PhotoDetailView::~PhotoDetailView()
{
    // A load still waiting for a permit leaves the queue; one decoding is dropped on arrival.
    m_loading.request_stop();
}

PhotoDetailView* PhotoDetailView::present(AppState& appState, const PhotoItem& item,
                                          QWidget* parent)
{
    auto* view = new PhotoDetailView(appState, item, parent ? parent->window() : nullptr);
    QSize size(1100, 800);
    // Width and height are limited separately to 92% of the parent window: 1000 x 700 gives 920 x
    // 644, while 2000 x 1200 leaves the full 1100 x 800. The minimum size is applied last, so it
    // wins over a small parent.
    if (view->parentWidget())
        size = size.boundedTo(view->parentWidget()->size() * 0.92);
    view->resize(size.expandedTo(kMinimumSize));
    openSheetWindow(*view);
    return view;
}

// AppState's entry is preferred, since the caller's copy may have old marks or locks. A photo that
// is not listed is still shown, from the item passed in.
PhotoDetailView* PhotoDetailView::openViewer(AppState& appState, const PhotoItem& item,
                                             QWidget* from)
{
    const PhotoItem* listed = appState.photoWithID(item.id);
    return present(appState, listed ? *listed : item, from);
}

// With only an id there is nothing to show for an unlisted photo, so callers must expect nullptr.
// The dialog copies the item and does not keep the pointer into AppState.
PhotoDetailView* PhotoDetailView::openViewer(AppState& appState, const QString& id, QWidget* from)
{
    const PhotoItem* listed = appState.photoWithID(id);
    return listed ? present(appState, *listed, from) : nullptr;
}

QWidget* PhotoDetailView::buildHeader()
{
    auto* bar = new MaterialBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    m_nameLabel = new ElidedLabel(m_item.fileName, TextStyles::font(TextStyle::headline),
                                  Theme::textPrimary(), Qt::ElideMiddle, bar);
    m_nameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    // The two size labels start empty; refresh() fills them at the end of the constructor.
    m_pixelSizeLabel =
        new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), bar);
    m_pixelSizeLabel->setObjectName(QStringLiteral("pixelSizeLabel"));
    m_fileSizeLabel =
        new TextLabel({}, TextStyles::font(TextStyle::subheadline), Theme::textSecondary(), bar);
    m_fileSizeLabel->setObjectName(QStringLiteral("fileSizeLabel"));
    // The name takes the spare width and is shortened in the middle, which keeps the start and the
    // file extension readable.
    row->addWidget(m_nameLabel, 1);
    row->addWidget(m_pixelSizeLabel);
    row->addWidget(m_fileSizeLabel);
    row->addStretch(0);

    m_markButton =
        button(QStringLiteral("markButton"), QStringLiteral("Mark"), QStringLiteral("trash"), bar);
    // The button changes AppState only; its text and the badge follow when photosChanged reaches
    // followAppState(). The id is read at the click, so after setItem() the button acts on the new
    // photo.
    connect(m_markButton, &QAbstractButton::clicked, this,
            [this] { m_appState.toggleMark(m_item.id); });
    m_lockButton =
        button(QStringLiteral("lockButton"), QStringLiteral("Lock"), QStringLiteral("lock"), bar);
    connect(m_lockButton, &QAbstractButton::clicked, this,
            [this] { m_appState.toggleLock(m_item.id); });
    m_shareButton = button(QStringLiteral("shareButton"), QStringLiteral("Share"),
                           QStringLiteral("square.and.arrow.up"), bar);
    connect(m_shareButton, &QAbstractButton::clicked, this, &PhotoDetailView::share);
    row->addWidget(m_markButton);
    row->addWidget(m_lockButton);
    row->addWidget(m_shareButton);

    auto* zoomGroup = new QWidget(bar);
    auto* zoomRow = new QHBoxLayout(zoomGroup);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(2);
    m_zoomOutButton = button(QStringLiteral("zoomOutButton"), {},
                             QStringLiteral("minus.magnifyingglass"), zoomGroup);
    m_zoomOutButton->setToolTip(QStringLiteral("Zoom out"));
    m_zoomLabel = new TextLabel({}, {}, Theme::textPrimary(), zoomGroup);
    QFont mono = TextStyles::font(TextStyle::caption);
    // Digits of equal width, together with the minimum width below, keep the plus button from
    // shifting as the percentage changes.
    mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    m_zoomLabel->setFont(mono);
    m_zoomLabel->setObjectName(QStringLiteral("zoomPercent"));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_zoomLabel->setMinimumWidth(42);
    m_zoomInButton = button(QStringLiteral("zoomInButton"), {},
                            QStringLiteral("plus.magnifyingglass"), zoomGroup);
    m_zoomInButton->setToolTip(QStringLiteral("Zoom in"));
    zoomRow->addWidget(m_zoomOutButton);
    zoomRow->addWidget(m_zoomLabel);
    zoomRow->addWidget(m_zoomInButton);
    // The image widget is made after the header; the buttons reach it only when clicked.
    connect(m_zoomOutButton, &QAbstractButton::clicked, this, [this] { m_imageWidget->zoomOut(); });
    connect(m_zoomInButton, &QAbstractButton::clicked, this, [this] { m_imageWidget->zoomIn(); });
    row->addWidget(zoomGroup);

    m_resetButton = button(QStringLiteral("resetViewButton"), QStringLiteral("Reset View"),
                           QStringLiteral("arrow.up.left.and.arrow.down.right"), bar);
    connect(m_resetButton, &QAbstractButton::clicked, this, [this] { m_imageWidget->resetView(); });
    row->addWidget(m_resetButton);

    m_closeButton = button(QStringLiteral("closeButton"), QStringLiteral("Close"), {}, bar);
    // Escape in a QDialog ends in reject() too, so the button and the key close the viewer the
    // same way.
    connect(m_closeButton, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(m_closeButton);
    return bar;
}

QWidget* PhotoDetailView::buildFooter()
{
    auto* bar = new MaterialBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    // Both badges are always built, and refresh() shows or hides them; a hidden one takes no room
    // in the row.
    m_markedBadge = badge(QStringLiteral("markedBadge"), QStringLiteral("trash.fill"),
                          QStringLiteral("Marked"), Theme::systemRed(), bar);
    m_lockedBadge = badge(QStringLiteral("lockedBadge"), QStringLiteral("lock.fill"),
                          QStringLiteral("Locked"), Theme::systemYellow(), bar);
    auto* hint =
        new TextLabel(QStringLiteral("Use \u2212 / + to zoom \u00B7 Drag to pan when zoomed"),
                      TextStyles::font(TextStyle::caption), Theme::textSecondary(), bar);
    hint->setObjectName(QStringLiteral("hintLabel"));
    m_dateLabel =
        new TextLabel({}, TextStyles::font(TextStyle::caption), Theme::textSecondary(), bar);
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    row->addWidget(m_markedBadge);
    row->addWidget(m_lockedBadge);
    row->addWidget(hint);
    row->addStretch(1);
    row->addWidget(m_dateLabel);
    return bar;
}

void PhotoDetailView::setItem(PhotoItem item)
{
    // The ids have to be compared before m_item is overwritten. The same id means that only the
    // details changed, so the loaded image stays; another id starts a new load.
    const bool newPhoto = item.id != m_item.id;
    m_item = std::move(item);
    refresh();
    if (newPhoto)
        startLoading();
}

// Takes over the new marks, locks and details without loading the image again. If the photo has
// left the list, the last copy stays and the viewer remains open.
void PhotoDetailView::followAppState()
{
    for (const PhotoItem& photo : m_appState.photos()) {
        if (photo.id == m_item.id) {
            m_item = photo;
            refresh();
            return;
        }
    }
}

void PhotoDetailView::refresh()
{
    setWindowTitle(m_item.fileName);
    m_nameLabel->setText(m_item.fileName);
    m_pixelSizeLabel->setText(DetailTexts::pixelSize(m_item.pixelWidth, m_item.pixelHeight));
    m_fileSizeLabel->setText(DetailTexts::fileSize(m_item.fileSize));
    m_markButton->setText(m_item.isMarked ? QStringLiteral("Unmark") : QStringLiteral("Mark"));
    m_markButton->setSymbol(m_item.isMarked ? QStringLiteral("trash.slash")
                                            : QStringLiteral("trash"));
    m_lockButton->setText(m_item.isLocked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    m_lockButton->setSymbol(m_item.isLocked ? QStringLiteral("lock.open") : QStringLiteral("lock"));
    m_markedBadge->setVisible(m_item.isMarked);
    m_lockedBadge->setVisible(m_item.isLocked);
    m_dateLabel->setVisible(m_item.creationDate.has_value());
    m_dateLabel->setText(m_item.creationDate ? DetailTexts::longDate(*m_item.creationDate)
                                             : QString());
    // An image goes before the missing-file page, and the spinner is what remains. The page from
    // an earlier load may still exist after startLoading() has cleared m_fileMissing, so both the
    // flag and the pointer are checked.
    QWidget* shown = m_spinner;
    if (hasImage())
        shown = m_imageWidget;
    else if (m_fileMissing && m_missingState)
        shown = m_missingState;
    m_imageArea->setCurrentWidget(shown);
}

// Runs once from the constructor and then on each zoomStateChanged. Reset is enabled only while
// the photo is zoomed or moved, and its tooltip says why it is disabled otherwise.
void PhotoDetailView::refreshZoomControls()
{
    const ZoomState& zoom = m_imageWidget->zoomState();
    m_zoomLabel->setText(zoom.percentText());
    m_zoomOutButton->setEnabled(zoom.canZoomOut());
    m_zoomInButton->setEnabled(zoom.canZoomIn());
    const bool adjusted = zoom.isZoomedOrPanned();
    m_resetButton->setEnabled(adjusted);
    m_resetButton->setToolTip(adjusted ? QStringLiteral("Fit the entire photo in the window")
                                       : QStringLiteral("The photo is already fitted"));
}

void PhotoDetailView::startLoading()
{
    m_loading.request_stop();
    // A stop source stays stopped once asked, so each load needs a new one.
    m_loading = std::stop_source();
    m_isLoading = true;
    m_fileMissing = false;
    // The id is kept with the request for a result that arrives in spite of the stop. If photo A
    // is loading when setItem() brings B, A's result no longer matches m_item.id and is dropped.
    const QString id = m_item.id;
    DetailImageLoader::load(m_item, DetailImageLoader::targetSize(), m_loading.get_token(), this,
                            [this, id](DetailImage loaded) {
                                if (id == m_item.id)
                                    imageLoaded(std::move(loaded));
                            });
}

void PhotoDetailView::imageLoaded(DetailImage loaded)
{
    m_isLoading = false;
    // Only a photo with a file URL can count as missing, because the page below reads its path
    // from that URL.
    m_fileMissing = loaded.fileMissing && m_item.fileURL;
    m_image = std::move(loaded.image);
    m_imageWidget->setImage(m_image);
    if (m_fileMissing) {
        // Where the file was, instead of a spinner that would never end.
        if (m_missingState) {
            // removeWidget() takes the old page out of the stack but does not delete it, hence
            // deleteLater(). The pointer is replaced right after, so refresh() cannot select the
            // old page.
            m_imageArea->removeWidget(m_missingState);
            m_missingState->deleteLater();
        }
        m_missingState = new EmptyStateView(QStringLiteral("photo.badge.exclamationmark"),
                                            QStringLiteral("File Not Found"),
                                            DetailTexts::fileGone(m_item.fileURL->toLocalFile()));
        m_missingState->setObjectName(QStringLiteral("fileMissing"));
        m_imageArea->addWidget(m_missingState);
        // The page is already in place here, so if this call leads back to refresh() through
        // photosChanged, there is something to show.
        m_appState.noteMissingPhotos({m_item.id});
    }
    refresh();
}

void PhotoDetailView::share()
{
    // The Share button is not disabled during loading, so a click may come before there is an
    // image.
    if (!hasImage())
        return;
    m_shareMenu->popup(m_shareButton->mapToGlobal(m_shareButton->rect().bottomLeft()));
}

void PhotoDetailView::copyImage()
{
    // Checked again, because the menu can stay open while the viewer moves to another photo.
    if (hasImage())
        QGuiApplication::clipboard()->setImage(m_image.full());
}

void PhotoDetailView::saveImageAs()
{
    if (!hasImage())
        return;
    SaveFileRequest request;
    request.title = QStringLiteral("Save Image As");
    request.prompt = QStringLiteral("Save");
    // completeBaseName() drops only the last suffix, so "a.b.jpg" suggests "a.b.png". A name such
    // as ".jpg" leaves nothing before the dot and becomes "Photo.png".
    const QString stem = QFileInfo(m_item.fileName).completeBaseName();
    request.suggestedName =
        (stem.isEmpty() ? QStringLiteral("Photo") : stem) + QStringLiteral(".png");
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    request.nameFilters = {QStringLiteral("PNG Image (*.png)"),
                           QStringLiteral("JPEG Image (*.jpg *.jpeg)")};
    // The image and the URL are copied now, since the viewer may be closed or show another photo
    // by the time a path is chosen. Copying a QImage shares its pixels and costs little.
    const QImage image = m_image.full();
    const std::optional<QUrl> own = m_item.fileURL;
    DialogService::instance().chooseSaveFile(request, [image, own](const QString& path) {
        // An empty path means that no file was chosen.
        if (path.isEmpty())
            return;
        // The loaded image is a reduced copy: it never replaces the photo it came from.
        const QString ownPath = own ? QFileInfo(own->toLocalFile()).canonicalFilePath() : QString();
        // Canonical paths resolve symbolic links, so the photo is recognized under another path as
        // well. canonicalFilePath() is empty for a file that does not exist; without the first
        // check, a photo whose own file is gone would match each new name, empty against empty.
        if (!ownPath.isEmpty() && QFileInfo(path).canonicalFilePath() == ownPath) {
            reportSaveFailure(QStringLiteral("The image cannot replace the photo it shows. "
                                             "Choose another name."));
            return;
        }
        (void)QtConcurrent::run([image, path] {
            // Encoding and writing run on a pool thread so that a large image does not freeze the
            // window. The task uses only its captured copies and never the dialog.
            const QByteArray bytes = encoded(image, path);
            // Data that could not be encoded never reaches the write, so a file already at that
            // path stays as it was.
            QString failure;
            if (bytes.isEmpty())
                failure = QStringLiteral("The image could not be encoded.");
            else if (const auto written = writeFileAtomically(path, bytes); !written)
                failure = written.error();
            // The message is posted to the application object, because dialogs belong to the GUI
            // thread and the viewer may be gone by now. A successful save says nothing.
            if (!failure.isEmpty())
                postTo(QCoreApplication::instance(), [failure] { reportSaveFailure(failure); });
        });
    });
}

} // namespace orvanta
