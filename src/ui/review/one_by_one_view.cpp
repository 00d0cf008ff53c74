/*
 * Runs a review of single photos from two sources: the navigator holds the position and the app
 * state holds the groups. Buttons, keys and state signals change one of them; loadPreview then
 * requests the picture where the photo may be a different one, and refresh rewrites the widgets
 * from the current photo. The picture arrives later in previewLoaded, and marking and locking wait
 * until it belongs to the current photo. Photos are looked up in the groups each time, and only an
 * id is remembered between calls.
 */
#include "ui/review/one_by_one_view.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/review_stepper.h"
#include "ui/review/review_texts.h"
#include "ui/review/review_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {

// The common look of the corner labels on the picture, so that refresh chooses only text, symbol
// and colour.
CapsuleSpec cornerLabel(const QString& text, const QString& symbol, const QColor& color)
{
    return {
        text, symbol, TextStyles::font(TextStyle::callout, QFont::Medium), withOpacity(color, 0.85),
        14,   8};
}

} // namespace

// The base receives the navigator's address before that member is constructed, so its constructor
// may store the pointer but must not use the object.
OneByOneView::OneByOneView(AppState& appState, QWidget* parent, PreviewFetcher fetcher)
    : ReviewModeView(appState, &m_navigator, parent)
{
    m_loader =
        new PreviewLoader({.filePixelSize = 1600, .library = &reviewServices::oneByOneLibrary()},
                          std::move(fetcher), this);
    connect(m_loader, &PreviewLoader::loaded, this, &OneByOneView::previewLoaded);

    m_pages = new QStackedLayout(this);
    m_empty = new EmptyStateView(QStringLiteral("photo"), QStringLiteral("No Photos"),
                                 QStringLiteral("No groups available to review."), std::nullopt, {},
                                 std::nullopt, {}, this);
    // makeContent also sets m_pane, which is the parent of the notice below, so it has to run
    // first.
    m_content = makeContent();
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_content);
    m_notice = new ReviewNotice(m_pane);

    // refresh reads the navigator's position, so the navigator takes in the existing groups before
    // the first refresh.
    m_navigator.groupsReshaped(m_appState.groups());
    connect(&m_appState, &AppState::groupsChanged, this, &OneByOneView::groupsChanged);
    connect(&m_appState, &AppState::photosChanged, this, &OneByOneView::refresh);
    connect(&m_appState, &AppState::activeResultGroupIDChanged, this,
            &OneByOneView::activeGroupChanged);
    // No picture is requested here; appeared() does that, and until one has arrived the buttons
    // are disabled.
    refresh();
}

OneByOneView::~OneByOneView() = default;

// Builds the page from top to bottom (stepper bar, picture, facts with the buttons) and sets the
// member pointers that refresh writes to. It must run once, before the first refresh, since
// m_values is only appended to.
QWidget* OneByOneView::makeContent()
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_similarity = new CapsuleLabel({QString(), QString(), TextStyles::font(TextStyle::callout),
                                     white(0.07), 10, 3, Theme::textSecondary()});
    m_bar = ReviewStepperBar::make(content, m_similarity, 120,
                                   {QStringLiteral("Previous group (Up Arrow)"),
                                    QStringLiteral("Next group (Down Arrow)"),
                                    QStringLiteral("Previous photo (Left Arrow)"),
                                    QStringLiteral("Next photo (Right Arrow)")});
    connect(m_bar.previousGroup, &ActionButton::clicked, this, &OneByOneView::previousGroup);
    connect(m_bar.nextGroup, &ActionButton::clicked, this, &OneByOneView::nextGroup);
    connect(m_bar.previousItem, &ActionButton::clicked, this, &OneByOneView::previousPhoto);
    connect(m_bar.nextItem, &ActionButton::clicked, this, &OneByOneView::nextPhoto);
    column->addWidget(m_bar.bar);
    column->addWidget(reviewDivider(content));

    m_pane = new ReviewImagePane({40, 120, 0.2, 8, QStringLiteral("Loading...")}, content);
    column->addWidget(m_pane, 1);
    column->addWidget(reviewDivider(content));

    auto* info = new QWidget(content);
    fillAsReviewBar(info);
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(20, 10, 20, 10);
    infoRow->setSpacing(12);
    infoRow->setAlignment(Qt::AlignTop);

    // The five columns at their fixed widths; where the row is narrower they scroll sideways.
    auto* fields = new QWidget;
    auto* fieldRow = new QHBoxLayout(fields);
    fieldRow->setContentsMargins(0, 0, 8, 0);
    fieldRow->setSpacing(16);
    // An empty photo supplies the captions, widths and number of fields. refresh later fills the
    // value labels by position, so infoColumns has to return the same columns and fields for every
    // photo.
    const QList<InfoColumn> columns = infoColumns(PhotoItem());
    for (const InfoColumn& spec : columns) {
        auto* box = new QWidget(fields);
        box->setFixedWidth(spec.width);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(spec.spacing);
        // A column with a single field is taken for the file name, which gets two lines and a
        // wider gap under its caption.
        const bool fileName = spec.fields.size() == 1;
        for (qsizetype f = 0; f < spec.fields.size(); ++f) {
            auto* field = new QVBoxLayout;
            field->setSpacing(fileName ? 3 : 1);
            auto* caption = new TextLabel(spec.fields.at(f).caption.toUpper(),
                                          TextStyles::font(TextStyle::caption2, QFont::DemiBold),
                                          Theme::textSecondary(), box);
            auto* value = new ValueLabel(
                TextStyles::font(TextStyle::caption, QFont::Medium), Theme::textPrimary(),
                fileName ? ValueLabel::Fit::twoLines : ValueLabel::Fit::middle, box);
            // Appended column by column, the order in which refresh walks through them.
            m_values.append(value);
            field->addWidget(caption);
            field->addWidget(value);
            stack->addLayout(field);
        }
        stack->addStretch();
        fieldRow->addWidget(box, 0, Qt::AlignTop);
    }
    fieldRow->addStretch();
    auto* scroll = new QScrollArea(info);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    // The row's own background shows through the scroll area.
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    scroll->setPalette(clear);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setPalette(clear);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns the background fill of its widget on again, so it is the transparent palette
    // that keeps the row's colour visible.
    fields->setPalette(clear);
    fields->setAutoFillBackground(false);
    // The 8 is the right margin of the field row. With a resizable scroll area this minimum makes
    // the columns scroll when space is short and lets them stretch when it is not.
    fields->setMinimumWidth(infoColumnsWidth() + 8);
    scroll->setWidget(fields);
    // Measured once all columns are in place; as the area is exactly this high, there is nothing
    // to scroll vertically.
    scroll->setFixedHeight(fields->sizeHint().height());
    infoRow->addWidget(scroll, 1);

    auto* separator = reviewDivider(info, Qt::Vertical);
    separator->setFixedHeight(54);
    infoRow->addWidget(separator, 0, Qt::AlignVCenter);

    auto* buttons = new QWidget(info);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    buttonRow->addStretch();
    m_mark = new ActionButton(QStringLiteral("Mark"), ActionButton::Style::bordered,
                              ActionButton::ControlSize::regular, buttons);
    m_mark->setToolTip(QStringLiteral("Toggle mark (Return)"));
    m_lock = new ActionButton(QStringLiteral("Lock"), ActionButton::Style::bordered,
                              ActionButton::ControlSize::regular, buttons);
    buttonRow->addWidget(m_mark);
    buttonRow->addWidget(m_lock);
    // 150 wide, or as wide as "Unmark" and "Unlock" need, so that neither is cut short and the
    // row does not move when they change.
    m_mark->setText(QStringLiteral("Unmark"));
    m_mark->setSymbol(QStringLiteral("trash.slash"));
    m_lock->setText(QStringLiteral("Unlock"));
    m_lock->setSymbol(QStringLiteral("lock.open"));
    // If the two buttons ask for 80 and 78, the width is 80 + 8 + 78 = 166; if they ask for 60 and
    // 62, the sum is 130 and 150 is used.
    buttons->setFixedWidth(std::max(150, m_mark->sizeHint().width() + buttonRow->spacing() +
                                             m_lock->sizeHint().width()));
    // The longer texts were set only for measuring; the buttons now get the ones for an unmarked
    // and unlocked photo.
    m_mark->setText(QStringLiteral("Mark"));
    m_mark->setSymbol(QStringLiteral("trash"));
    m_lock->setText(QStringLiteral("Lock"));
    m_lock->setSymbol(QStringLiteral("lock"));
    connect(m_mark, &ActionButton::clicked, this, &OneByOneView::toggleMarkOfCurrentPhoto);
    connect(m_lock, &ActionButton::clicked, this, &OneByOneView::toggleLockOfCurrentPhoto);
    infoRow->addWidget(buttons, 0, Qt::AlignVCenter);
    column->addWidget(info);
    return content;
}

// Null when the navigator finds no photo in the groups. The pointer is for immediate use; look it
// up again after the groups may have changed.
const PhotoItem* OneByOneView::currentPhoto() const
{
    return m_navigator.currentPhoto(m_appState.groups());
}

bool OneByOneView::isPreviewReady() const
{
    const PhotoItem* photo = currentPhoto();
    // An empty m_previewID equals no id, so this is false from the start of a load until its
    // picture has arrived.
    return photo && m_previewID == photo->id && m_pane->hasImage();
}

bool OneByOneView::showsEmptyState() const
{
    return m_pages->currentWidget() == m_empty;
}

void OneByOneView::appeared()
{
    // Comes first because it is given the navigator and the asset cache, and loadPreview reads
    // both.
    reviewFollow::beginReview(m_appState, m_navigator, reviewServices::oneByOneLibrary(), this,
                              m_assetCache);
    loadPreview();
    refresh();
}

void OneByOneView::previousGroup()
{
    // Only a reported move reloads, so a step that leads nowhere leaves the picture and the
    // buttons as they are.
    if (m_navigator.previousGroup(m_appState.groups()))
        movedToAnotherGroup();
}

void OneByOneView::nextGroup()
{
    if (m_navigator.nextGroup(m_appState.groups()))
        movedToAnotherGroup();
}

void OneByOneView::previousPhoto()
{
    // The group stays the same, so nothing is published here, unlike in movedToAnotherGroup.
    if (m_navigator.previousPhoto()) {
        loadPreview();
        refresh();
    }
}

void OneByOneView::nextPhoto()
{
    if (m_navigator.nextPhoto(m_appState.groups())) {
        loadPreview();
        refresh();
    }
}

// The shared end of a group move, whether it came from this view's own steps or from a change of
// the active group elsewhere. The navigator must already stand on the new group, since it is what
// gets published and loaded.
void OneByOneView::movedToAnotherGroup()
{
    reviewFollow::publishActiveGroup(m_appState, m_navigator);
    loadPreview();
    refresh();
}

void OneByOneView::groupsChanged()
{
    const PhotoItem* before = currentPhoto();
    // The id is copied, so the comparison below does not depend on the pointer once the change has
    // been taken in.
    const std::optional<QString> shown = before ? std::optional<QString>(before->id) : std::nullopt;
    // A reshaped list reloads the picture. With the same shape it is reloaded only if the photo at
    // the navigator's position has another id than before this call, so a mark or a lock that
    // changes does not make the picture blink.
    const auto change = reviewFollow::takeGroupsChange(m_appState, m_navigator);
    if (change == reviewFollow::GroupsChange::reshaped) {
        loadPreview();
    } else if (change == reviewFollow::GroupsChange::sameShape) {
        const PhotoItem* after = currentPhoto();
        if ((after ? std::optional<QString>(after->id) : std::nullopt) != shown)
            loadPreview();
    }
    // Needed even when the picture stays, because marks, locks and the group texts may have
    // changed.
    refresh();
}

void OneByOneView::activeGroupChanged()
{
    // If the navigator reports no move, the chain ends here, without publishing or loading again.
    if (m_navigator.follow(m_appState.activeResultGroupID(), m_appState.groups()))
        movedToAnotherGroup();
}

void OneByOneView::loadPreview()
{
    // Forgotten before the new request, so that a photo cannot be marked or locked while its
    // picture is not on screen. Callers follow up with refresh, which disables the buttons.
    m_previewID.reset();
    m_pane->clearImage();
    const PhotoItem* photo = currentPhoto();
    if (!photo) {
        // There is no photo to load, so an earlier request is dropped too.
        m_loader->cancel();
        return;
    }
    m_loader->load(*photo, cachedAsset(m_assetCache, *photo));
}

void OneByOneView::previewLoaded(const PreviewResult& result)
{
    const PhotoItem* photo = currentPhoto();
    // Drops a late result: after a quick step from photo A to photo B, the picture of A may still
    // arrive and must not appear as that of B.
    if (!photo || photo->id != result.photoID)
        return;
    if (result.image.isNull())
        return; // nothing to show: the indicator stays and the buttons stay disabled
    // The id and the image are both set before refresh, which enables the buttons only when
    // isPreviewReady finds the two.
    m_previewID = result.photoID;
    m_pane->setImage(result.image);
    refresh();
}

void OneByOneView::toggleMarkOfCurrentPhoto()
{
    // Checked here as well as through the disabled button, because Return and the menu command
    // come this way without the button.
    if (!isPreviewReady())
        return;
    // A locked photo keeps its mark; the review says why nothing happened.
    if (reviewMarks::isLocked(m_appState, *currentPhoto())) {
        m_notice->showMessage(reviewText::lockedCannotBeMarked(), QStringLiteral("lock.fill"));
        return;
    }
    // No refresh follows, since it is connected to the state's groupsChanged and photosChanged.
    reviewMarks::toggleInCurrentGroup(m_appState, m_navigator, currentPhoto(),
                                      reviewMarks::toggleMark);
}

void OneByOneView::toggleLockOfCurrentPhoto()
{
    // There is no test for a lock as there is in marking, because this is also the way to remove
    // one.
    if (isPreviewReady())
        reviewMarks::toggleInCurrentGroup(m_appState, m_navigator, currentPhoto(),
                                          reviewMarks::toggleLock);
}

bool OneByOneView::event(QEvent* event)
{
    // Its arrows and Return, not the menu commands of the same keys.
    // Asked only for the shortcut override: events come during construction too.
    if (event->type() == QEvent::ShortcutOverride && !showsEmptyState() &&
        claimReviewKey(event, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                               Qt::Key_Return, Qt::Key_Enter}))
        return true;
    return QWidget::event(event);
}

void OneByOneView::keyPressEvent(QKeyEvent* event)
{
    if (showsEmptyState() || !isPlainKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The callbacks return nothing, so the result cannot tell whether the position changed; an
    // arrow pressed at the end of a list may still count as handled.
    const bool moved =
        stepByArrowKey(event, {[this] { previousPhoto(); }, [this] { nextPhoto(); },
                               [this] { previousGroup(); }, [this] { nextGroup(); }});
    if (moved) {
        event->accept();
        return;
    }
    // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    toggleMarkOfCurrentPhoto();
    // Accepted even if the toggle did nothing, for instance while the picture is still loading.
    event->accept();
}

// Writes the current state into the widgets without moving the navigator or requesting a picture,
// so any handler may call it, even repeatedly. Handlers that load a preview call it afterwards,
// because loading changes what isPreviewReady returns.
void OneByOneView::refresh()
{
    const GroupList& groups = m_appState.groups();
    const PhotoGroup* group = m_navigator.currentGroup(groups);
    const PhotoItem* photo = currentPhoto();
    // The widgets of the hidden page keep their old values; they are rewritten here before a photo
    // is shown again.
    if (!group || !photo) {
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    m_pages->setCurrentWidget(m_content);
    m_bar.show(m_navigator, groups, m_navigator.photoText(groups));
    m_similarity->setText(similarityText(group->similarityScore));

    // Each corner is set on every refresh, with nullopt where it does not apply, so that no label
    // stays behind from the previous photo.
    m_pane->setBottomRightLabel(
        photo->isMarked
            ? std::optional(cornerLabel(QStringLiteral("Marked for Deletion"),
                                        QStringLiteral("trash.fill"), Theme::systemRed()))
            : std::nullopt);
    // Shown for a marked best photo too, whereas the group tile hides its badge in that case.
    m_pane->setTopLeftLabel(
        group->bestPhotoID == photo->id
            ? std::optional(cornerLabel(reviewText::bestShot(), QStringLiteral("star.fill"),
                                        Theme::systemYellow()))
            : std::nullopt);
    // In a left-against-right comparison, the list the photo comes from.
    const QString side = reviewText::sideText(*photo);
    m_pane->setTopRightLabel(
        side.isEmpty() ? std::nullopt
                       : std::optional(cornerLabel(side, QStringLiteral("rectangle.split.2x1"),
                                                   Theme::systemBlue())));

    // The index runs on across the columns: if the first has 1 field and the second has 2, the
    // third begins at label 3.
    qsizetype v = 0;
    for (const InfoColumn& column : infoColumns(*photo))
        for (const InfoField& field : column.fields)
            m_values.at(v++)->setValue(field.value);

    // False while loading, or when no picture could be loaded; the texts below are still set, so
    // the buttons read correctly while disabled.
    const bool ready = isPreviewReady();
    m_mark->setEnabled(ready);
    m_lock->setEnabled(ready);
    // The button names what a click will do, so a marked photo offers "Unmark".
    m_mark->setText(photo->isMarked ? QStringLiteral("Unmark") : QStringLiteral("Mark"));
    m_mark->setSymbol(photo->isMarked ? QStringLiteral("trash.slash") : QStringLiteral("trash"));
    m_mark->setTextColor(photo->isMarked ? Theme::systemRed() : Theme::textPrimary());
    m_lock->setText(photo->isLocked ? QStringLiteral("Unlock") : QStringLiteral("Lock"));
    m_lock->setSymbol(photo->isLocked ? QStringLiteral("lock.open") : QStringLiteral("lock"));
    m_lock->setTextColor(photo->isLocked ? Theme::systemYellow() : Theme::textPrimary());
}

} // namespace orvanta
