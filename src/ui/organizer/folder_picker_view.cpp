/*
 * The wizard step that picks the source folder and decides whether files are organized in place or
 * sent to an output folder. The choices live in the wizard's state: buttons, clicks and drops
 * write to it, and its change signals run refresh(), which shows or hides the rows and enables
 * Next. Folder dialogs answer later through callbacks that hold the state rather than this view.
 * Mouse and drag events of the drop zone arrive through eventFilter(). Only the drag highlight and
 * the info popover are kept in the view itself.
 */
#include "ui/organizer/folder_picker_view.h"

#include "common/dialog_service.h"
#include "ui/kit/action_button.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/popover_bubble.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/symbols.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/organizer/rounded_panel.h"
#include "ui/organizer/wizard_bar.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

namespace {

constexpr int kColumnWidth = 500;

const QString kInPlaceInfo = QStringLiteral(
    "Files are renamed and moved into subfolders **within the same source folder** \u2014 no "
    "separate destination needed.\n\nIf disabled, files are copied or moved to a separate output "
    "folder you choose, leaving your source folder untouched.");

// Asks for exactly one folder and no files. The callers differ in creating folders: it is off for
// the source, which has to exist already, and on for the output folder.
FolderChoiceRequest folderRequest(const QString& message, bool canCreateFolders)
{
    FolderChoiceRequest request;
    request.message = message;
    request.prompt = QStringLiteral("Select");
    request.allowsMultiple = false;
    request.canChooseFiles = false;
    request.canCreateFolders = canCreateFolders;
    return request;
}

// A missing URL becomes an empty string, so refresh() can set the path labels without testing
// first.
QString pathOf(const std::optional<QUrl>& url)
{
    return url ? url->toLocalFile() : QString();
}

} // namespace

FolderPickerView::FolderPickerView(OrganizeWizardState& state, WizardStepCallbacks callbacks,
                                   const QColor& themeColor, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_callbacks(std::move(callbacks))
    , m_themeColor(themeColor)
{
    setObjectName(QStringLiteral("folderPicker"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(24);
    column->addStretch(1);
    outer->addLayout(column, 1);

    // ---- Drop zone ----
    auto* zone = new RoundedPanel(16, this);
    m_dropZone = zone;
    zone->setObjectName(QStringLiteral("dropZone"));
    // Qt delivers drag events only to widgets that accept drops. The event filter installed below
    // then handles them on the panel's behalf.
    zone->setAcceptDrops(true);
    zone->setFixedWidth(kColumnWidth);
    zone->setMinimumHeight(200);
    zone->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    zone->installEventFilter(this);
    auto* zoneColumn = new QVBoxLayout(zone);
    zoneColumn->setContentsMargins(32, 32, 32, 32);
    zoneColumn->setSpacing(16);
    zoneColumn->setAlignment(Qt::AlignCenter);
    zoneColumn->addWidget(
        new SymbolView(QStringLiteral("folder.badge.plus"), 48, withOpacity(themeColor, 0.7), zone),
        0, Qt::AlignHCenter);
    auto* hint = new TextLabel(QStringLiteral("Drag a folder here or click to browse"),
                               TextStyles::font(TextStyle::title3), Theme::textSecondary(), zone);
    hint->setAlignment(Qt::AlignCenter);
    zoneColumn->addWidget(hint, 0, Qt::AlignHCenter);
    m_choose =
        new ActionButton(QStringLiteral("Choose Folder..."), ActionButton::Style::borderedProminent,
                         ActionButton::ControlSize::large, zone);
    m_choose->setObjectName(QStringLiteral("chooseFolder"));
    m_choose->setTint(themeColor);
    // The button takes its own clicks, so they do not also reach the zone's filter and open a
    // second dialog. Clicks on the icon and the hint are meant to count as clicks on the zone.
    connect(m_choose, &QAbstractButton::clicked, this, &FolderPickerView::chooseSourceFolder);
    zoneColumn->addWidget(m_choose, 0, Qt::AlignHCenter);

    // Sits inside the drop zone and takes the place of the choose button once there is a source.
    // The zone stays a drop target, so another folder can still be dropped to replace the first.
    auto* sourceRow = new RoundedPanel(8, zone);
    m_sourceRow = sourceRow;
    sourceRow->setObjectName(QStringLiteral("sourceRow"));
    sourceRow->setFill(withOpacity(themeColor, 0.08));
    sourceRow->setBorder(withOpacity(themeColor, 0.2));
    auto* sourceLine = new QHBoxLayout(sourceRow);
    sourceLine->setContentsMargins(12, 12, 12, 12);
    sourceLine->setSpacing(8);
    sourceLine->addWidget(new SymbolView(QStringLiteral("folder.fill"), 16, themeColor, sourceRow));
    m_sourcePath =
        new ElidedLabel({}, monospacedFont(13), Theme::textPrimary(), Qt::ElideMiddle, sourceRow);
    m_sourcePath->setObjectName(QStringLiteral("sourcePath"));
    sourceLine->addWidget(m_sourcePath, 1);
    m_change = new ActionButton(QStringLiteral("Change"), ActionButton::Style::bordered,
                                ActionButton::ControlSize::small, sourceRow);
    m_change->setObjectName(QStringLiteral("changeFolder"));
    connect(m_change, &QAbstractButton::clicked, this, &FolderPickerView::chooseSourceFolder);
    sourceLine->addWidget(m_change);
    auto* sourceInset = new QHBoxLayout;
    sourceInset->setContentsMargins(20, 0, 20, 0);
    sourceInset->addWidget(sourceRow);
    zoneColumn->addLayout(sourceInset);
    column->addWidget(zone, 0, Qt::AlignHCenter);

    // ---- Options card ----
    auto* options = new RoundedPanel(12, this);
    m_options = options;
    options->setObjectName(QStringLiteral("optionsCard"));
    options->setFill(white(0.07));
    options->setBorder(white(0.12));
    options->setFixedWidth(kColumnWidth);
    options->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* optionsColumn = new QVBoxLayout(options);
    optionsColumn->setContentsMargins(16, 16, 16, 16);
    optionsColumn->setSpacing(12);
    auto* switchRow = new QHBoxLayout;
    switchRow->setSpacing(6);
    m_inPlace = new QCheckBox(QStringLiteral("Organize in place"), options);
    m_inPlace->setObjectName(QStringLiteral("organizeInPlace"));
    // Carries the user's click to the state. refresh() sets the box in the other direction with
    // its signals blocked.
    connect(m_inPlace, &QCheckBox::toggled, this,
            [this](bool on) { m_state.setOrganizeInPlace(on); });
    switchRow->addWidget(m_inPlace);
    auto* info = new QToolButton(options);
    m_info = info;
    info->setObjectName(QStringLiteral("inPlaceInfo"));
    info->setAutoRaise(true);
    info->setCursor(Qt::PointingHandCursor);
    info->setIcon(Symbols::icon(QStringLiteral("questionmark.circle"), Theme::textSecondary(), 13));
    info->setIconSize(QSize(13, 13));
    info->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    connect(info, &QAbstractButton::clicked, this,
            [this] { setShowInPlaceInfo(!m_showInPlaceInfo); });
    switchRow->addWidget(info);
    switchRow->addStretch(1);
    optionsColumn->addLayout(switchRow);

    m_destinationRow = new QWidget(options);
    m_destinationRow->setObjectName(QStringLiteral("destinationRow"));
    auto* destinationLine = new QHBoxLayout(m_destinationRow);
    destinationLine->setContentsMargins(0, 0, 0, 0);
    destinationLine->setSpacing(8);
    destinationLine->addWidget(new TextLabel(QStringLiteral("Output folder:"),
                                             TextStyles::font(TextStyle::body),
                                             Theme::textSecondary(), m_destinationRow));
    // The placeholder and the path share one row, and refresh() shows exactly one of them.
    m_destinationPlaceholder =
        new TextLabel(QStringLiteral("Choose a destination folder..."), TextStyles::systemFont(12),
                      Theme::textTertiary(), m_destinationRow);
    m_destinationPlaceholder->setObjectName(QStringLiteral("destinationPlaceholder"));
    destinationLine->addWidget(m_destinationPlaceholder);
    m_destinationPath = new ElidedLabel({}, monospacedFont(12), Theme::textPrimary(),
                                        Qt::ElideMiddle, m_destinationRow);
    m_destinationPath->setObjectName(QStringLiteral("destinationPath"));
    destinationLine->addWidget(m_destinationPath, 1);
    // With stretch 0 this gap gives way to the path, which has stretch 1. When the path is hidden,
    // the gap can take up the spare width before the button.
    destinationLine->addStretch(0);
    m_browse = new ActionButton(QStringLiteral("Browse..."), ActionButton::Style::bordered,
                                ActionButton::ControlSize::small, m_destinationRow);
    m_browse->setObjectName(QStringLiteral("browseDestination"));
    connect(m_browse, &QAbstractButton::clicked, this, &FolderPickerView::chooseDestinationFolder);
    destinationLine->addWidget(m_browse);
    optionsColumn->addWidget(m_destinationRow);
    column->addWidget(options, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // ---- Bottom bar ----
    auto* bar = makeWizardBar();
    // Uses the member, because the `callbacks` parameter was moved from in the initializer list.
    m_next = makeWizardNextButton(QStringLiteral("Next"), themeColor, m_callbacks.onNext, this);
    bar->addWidget(m_next);
    outer->addLayout(bar);

    // The loop relies on the three signals having the same signature. Whichever of them fires,
    // refresh() brings the whole step up to date.
    for (auto signal :
         {&OrganizeWizardState::sourceFolderChanged, &OrganizeWizardState::destinationFolderChanged,
          &OrganizeWizardState::organizeInPlaceChanged})
        connect(&state, signal, this, &FolderPickerView::refresh);
    // Gives the drop zone its first fill and border, which are not set where it is built. Both
    // calls need the widgets above to exist.
    setDragOver(false);
    refresh();
}

// A source is needed in either case; the destination counts only when not organizing in place.
// With a source and no destination, Next is disabled until the box is ticked or an output folder
// is chosen.
bool FolderPickerView::isNextEnabled(const std::optional<QUrl>& source, bool organizeInPlace,
                                     const std::optional<QUrl>& destination)
{
    return source.has_value() && (organizeInPlace || destination.has_value());
}

// Skips URLs that are not local, plain files and paths that do not exist. When several folders are
// dropped the last one wins: a photo, /A and /B give /B. Without a folder the result is empty.
std::optional<QUrl> FolderPickerView::droppedFolder(const QList<QUrl>& urls)
{
    std::optional<QUrl> chosen;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.exists() && info.isDir())
            chosen = url;
    }
    return chosen;
}

void FolderPickerView::chooseSourceFolder()
{
    // The wizard outlives the step: a choice made after the step went still counts.
    const QPointer<OrganizeWizardState> state(&m_state);
    DialogService::instance().chooseFolders(
        folderRequest(QStringLiteral("Select a folder of photos to organize"), false),
        [state](const QStringList& paths) {
            // A cancelled dialog answers with an empty list, and the source then stays as it was.
            // The pointer is null if the wizard's state was destroyed in the meantime.
            if (state && !paths.isEmpty() && !paths.first().isEmpty())
                state->setSourceFolder(QUrl::fromLocalFile(paths.first()));
        });
}

void FolderPickerView::chooseDestinationFolder()
{
    // Guarded in the same way as in chooseSourceFolder(): the callback depends on the state and
    // not on this view.
    const QPointer<OrganizeWizardState> state(&m_state);
    DialogService::instance().chooseFolders(
        folderRequest(QStringLiteral("Choose the output folder for organized photos"), true),
        [state](const QStringList& paths) {
            if (state && !paths.isEmpty() && !paths.first().isEmpty())
                state->setDestinationFolder(QUrl::fromLocalFile(paths.first()));
        });
}

// A drop without a folder leaves the source unchanged; one with a folder replaces any earlier
// choice.
void FolderPickerView::handleDrop(const QList<QUrl>& urls)
{
    if (const std::optional<QUrl> folder = droppedFolder(urls))
        m_state.setSourceFolder(*folder);
}

// Opens or closes the popover next to the info button. Calls that change nothing return early, so
// the mouse and hide handlers can pass false without checking whether it is open.
void FolderPickerView::setShowInPlaceInfo(bool shown)
{
    if (shown == m_showInPlaceInfo)
        return;
    m_showInPlaceInfo = shown;
    if (!shown) {
        // Deletion is put off because this can run in the middle of a mouse or hide event. The
        // pointer is cleared at once, so popover() returns null from here on.
        if (m_popover)
            m_popover->deleteLater();
        m_popover = nullptr;
        return;
    }
    auto* bubble = new PopoverBubble(m_info);
    bubble->setObjectName(QStringLiteral("inPlacePopover"));
    auto* content = new QWidget(bubble);
    // The fixed width determines how the text wraps: 280 less the two margins of 16 leaves 248 for
    // it.
    content->setFixedWidth(280);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new TextLabel(QStringLiteral("Organize In Place"),
                                    TextStyles::font(TextStyle::headline), Theme::textPrimary(),
                                    content));
    // Our own text: its Markdown makes the words between the asterisks bold.
    auto* text = new QLabel(content);
    text->setObjectName(QStringLiteral("inPlaceText"));
    text->setTextFormat(Qt::MarkdownText);
    text->setText(kInPlaceInfo);
    text->setWordWrap(true);
    text->setFont(TextStyles::font(TextStyle::callout));
    // QLabel takes its text colour from the palette's WindowText role.
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    text->setPalette(palette);
    column->addWidget(text);
    bubble->contentLayout()->addWidget(content);
    m_popover = bubble;
    // Called last, so that the bubble opens with its content already in place.
    bubble->showAtAnchor();
}

QWidget* FolderPickerView::popover() const
{
    return m_popover;
}

QAbstractButton* FolderPickerView::primaryButton() const
{
    return m_next;
}

// Copies the state into the widgets and writes nothing back. It sets every widget that depends on
// the state, whatever changed, so it can be called at any time after construction.
void FolderPickerView::refresh()
{
    const std::optional<QUrl>& source = m_state.sourceFolder();
    const std::optional<QUrl>& destination = m_state.destinationFolder();
    const bool inPlace = m_state.organizeInPlace();
    // The choose button and the source row take turns, and the options card appears only together
    // with a source.
    m_choose->setVisible(!source);
    m_sourceRow->setVisible(source.has_value());
    m_sourcePath->setText(pathOf(source));
    m_options->setVisible(source.has_value());
    {
        // Without the block, setChecked() would emit toggled and send the value straight back to
        // the state while it is being shown.
        const QSignalBlocker block(m_inPlace);
        m_inPlace->setChecked(inPlace);
    }
    // Only hides the row. The destination in the state is left alone and shows again when the box
    // is unticked.
    m_destinationRow->setVisible(!inPlace);
    m_destinationPlaceholder->setVisible(!destination);
    m_destinationPath->setVisible(destination.has_value());
    m_destinationPath->setText(pathOf(destination));
    m_next->setEnabled(isNextEnabled(source, inPlace, destination));
}

void FolderPickerView::setDragOver(bool over)
{
    m_isDragOver = over;
    // The cast holds because the constructor makes the drop zone as a RoundedPanel.
    auto* zone = static_cast<RoundedPanel*>(m_dropZone);
    zone->setFill(white(over ? 0.08 : 0.05));
    zone->setBorder(over ? m_themeColor : white(0.12), 2, true);
}

// Handles the drop zone's events in place of the panel. Returning true ends an event here, so the
// panel does not see it; other event types go on to the base class.
bool FolderPickerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dropZone)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // While dragging, only the presence of URLs is tested. Whether one of them is a folder is
        // decided by droppedFolder() when the drop arrives.
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            setDragOver(true);
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        setDragOver(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A drop is not followed by a leave event, so the highlight has to be removed here.
        setDragOver(false);
        // Accepted whatever it carries; only a folder changes the source.
        drop->acceptProposedAction();
        handleDrop(drop->mimeData()->urls());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The zone works as a button only until a source is set; after that, the Change button
        // opens the dialog.
        if (!m_state.sourceFolder() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            chooseSourceFolder();
        return true;
    case QEvent::MouseButtonPress:
        // The press ends in this filter and does not reach the view's mousePressEvent(), so the
        // popover has to be closed here as well.
        setShowInPlaceInfo(false);
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FolderPickerView::mousePressEvent(QMouseEvent* event)
{
    // A click beside the popover dismisses it.
    setShowInPlaceInfo(false);
    QWidget::mousePressEvent(event);
}

void FolderPickerView::hideEvent(QHideEvent* event)
{
    // Closes the popover along with the step, for instance when the wizard moves on, and resets
    // the flag so that the next click on the info button opens it again.
    setShowInPlaceInfo(false);
    QWidget::hideEvent(event);
}

} // namespace orvanta
