/*
 * Drives two picture panes from one navigator over the groups in AppState. A step goes to the
 * navigator first, and only when it reports a move does moved() reload both panes. load() empties
 * a pane and asks its PreviewLoader for the photo; the answer returns through loaded(), which
 * drops it if the pane has gone on to another photo. Marks and locks are changed through AppState,
 * whose signals lead back to refresh(), where labels, tints, badges and the key ring are brought
 * in line with the state.
 */
#include "ui/review/face_to_face_view.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/metadata_column.h"
#include "ui/review/review_stepper.h"
#include "ui/review/review_texts.h"
#include "ui/review/review_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// The line on a picture that says what a click on it does.
CapsuleSpec tapHint(const PhotoItem& photo, bool locked)
{
    const QFont font = TextStyles::font(TextStyle::caption, QFont::Medium);
    // The lock is asked first, so a photo that is both locked and marked shows the lock line and
    // not an offer to unmark it, which handleImageTap() would refuse.
    if (locked)
        return {QStringLiteral("Locked — cannot be marked"),
                QStringLiteral("lock.fill"),
                font,
                withOpacity(Theme::systemYellow(), 0.85),
                10,
                5};
    if (photo.isMarked)
        return {QStringLiteral("Marked for Deletion — click to unmark"),
                QStringLiteral("trash.fill"),
                font,
                withOpacity(Theme::systemRed(), 0.85),
                10,
                5};
    return {QStringLiteral("Click to mark for deletion"),
            QStringLiteral("trash"),
            font,
            QColor(30, 30, 34, 200),
            10,
            5};
}

} // namespace

// The base class gets the address of m_navigator before that member is constructed, so its
// constructor may keep the pointer but must not read through it.
FaceToFaceView::FaceToFaceView(AppState& appState, QWidget* parent, PreviewFetcher fetcher)
    : ReviewModeView(appState, &m_navigator, parent)
{
    m_pages = new QStackedLayout(this);
    m_empty = new EmptyStateView(
        QStringLiteral("rectangle.split.2x1"), QStringLiteral("Not Enough Photos"),
        QStringLiteral("Groups need at least 2 photos for face-to-face comparison."), std::nullopt,
        {}, std::nullopt, {}, this);
    m_content = makeContent(fetcher);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_content);
    // Needs m_content as its parent, so it comes after makeContent().
    m_notice = new ReviewNotice(m_content);

    // The navigator must know the groups already present before refresh() asks it for the current
    // one. No preview is requested here; that waits for appeared().
    m_navigator.groupsReshaped(m_appState.groups());
    connect(&m_appState, &AppState::groupsChanged, this, &FaceToFaceView::groupsChanged);
    connect(&m_appState, &AppState::photosChanged, this, &FaceToFaceView::refresh);
    connect(&m_appState, &AppState::activeResultGroupIDChanged, this,
            &FaceToFaceView::activeGroupChanged);
    refresh();
}

FaceToFaceView::~FaceToFaceView() = default;

// Besides returning the page it fills m_bar, m_similarity, m_info and both panes, all of which
// refresh() uses without a null check, so it has to run before the first refresh().
QWidget* FaceToFaceView::makeContent(const PreviewFetcher& fetcher)
{
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_similarity =
        new TextLabel(QString(), TextStyles::font(TextStyle::callout), Theme::textSecondary());
    m_bar = ReviewStepperBar::make(content, m_similarity, 100);
    m_previousGroup = m_bar.previousGroup;
    m_nextGroup = m_bar.nextGroup;
    m_previousPair = m_bar.previousItem;
    m_nextPair = m_bar.nextItem;
    m_info = new ActionButton(QStringLiteral("Info"), ActionButton::Style::bordered,
                              ActionButton::ControlSize::small, m_bar.bar);
    m_info->setSymbol(QStringLiteral("info.circle"));
    m_bar.row->addWidget(m_info);
    connect(m_previousGroup, &ActionButton::clicked, this, &FaceToFaceView::previousGroup);
    connect(m_nextGroup, &ActionButton::clicked, this, &FaceToFaceView::nextGroup);
    connect(m_previousPair, &ActionButton::clicked, this, &FaceToFaceView::previousPair);
    connect(m_nextPair, &ActionButton::clicked, this, &FaceToFaceView::nextPair);
    connect(m_info, &ActionButton::clicked, this, &FaceToFaceView::toggleExpandedInfo);
    column->addWidget(m_bar.bar);
    column->addWidget(reviewDivider(content));

    auto* area = new QHBoxLayout;
    area->setSpacing(0);
    // Left comes first because the layout places the columns in the order they are added.
    for (Side side : {Side::left, Side::right}) {
        Pane& p = pane(side);
        p.column = new QWidget(content);
        auto* stack = new QVBoxLayout(p.column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        p.image = new ReviewImagePane({24, 12, 0.15, 6, QString()}, p.column);
        p.facts = new MetadataColumn(p.column);
        stack->addWidget(p.image, 1);
        stack->addWidget(reviewDivider(p.column));
        stack->addWidget(p.facts);
        // Each side has a loader of its own, and with it its own wantedID(), which groupsChanged()
        // compares with the photo due on that side.
        p.loader = new PreviewLoader({.filePixelSize = 1600,
                                      .withMetadata = true,
                                      .library = &reviewServices::faceToFaceLibrary()},
                                     fetcher, this);
        // The side is captured by value, since the loop variable is gone by the time a preview
        // arrives.
        connect(p.loader, &PreviewLoader::loaded, this,
                [this, side](const PreviewResult& result) { loaded(side, result); });
        connect(p.image, &ReviewImagePane::clicked, this, [this, side] {
            // The keys go on from the picture clicked.
            setFocus(Qt::MouseFocusReason);
            // The side is chosen after the focus is taken and before the tap is handled.
            // focusInEvent() changes the choice only for Tab and Shift+Tab, so the mouse reason
            // leaves it alone.
            chooseSide(side);
            handleImageTap(side);
        });
        // Added at the start of the second pass, the divider lands between the two columns, which
        // share the remaining width equally by their stretch of 1.
        if (side == Side::right) {
            m_columnDivider = reviewDivider(content, Qt::Vertical);
            area->addWidget(m_columnDivider);
        }
        area->addWidget(p.column, 1);
    }
    column->addLayout(area, 1);
    return content;
}

// Null when the navigator has no photo for that side. The pointer is looked up anew for each use
// and not stored, because the groups can change between two events.
const PhotoItem* FaceToFaceView::photo(Side side) const
{
    return side == Side::left ? m_navigator.leftPhoto(m_appState.groups())
                              : m_navigator.rightPhoto(m_appState.groups());
}

// True only when the picture on screen belongs to the photo now due on that side. If the pane
// still holds photo A while the navigator has gone on to B, the IDs differ and a click marks
// nothing.
bool FaceToFaceView::isPreviewReady(Side side) const
{
    const PhotoItem* item = photo(side);
    return item && pane(side).previewID == item->id && pane(side).image->hasImage();
}

// Reads the page that the last refresh() chose, and does not ask the navigator again.
bool FaceToFaceView::showsEmptyState() const
{
    return m_pages->currentWidget() == m_empty;
}

// Empty from load() until the loader answers. The reference is to the pane's own field, so its
// content changes with the next load.
const std::optional<ImageMetadata>& FaceToFaceView::metadata(Side side) const
{
    return pane(side).metadata;
}

ReviewImagePane* FaceToFaceView::imagePane(Side side) const
{
    return pane(side).image;
}

MetadataColumn* FaceToFaceView::metadataColumn(Side side) const
{
    return pane(side).facts;
}

PreviewLoader* FaceToFaceView::previewLoader(Side side) const
{
    return pane(side).loader;
}

// beginReview() goes first because the loads read what it is given: photo() depends on the
// navigator and cachedAsset() on m_assetCache.
void FaceToFaceView::appeared()
{
    reviewFollow::beginReview(m_appState, m_navigator, reviewServices::faceToFaceLibrary(), this,
                              m_assetCache);
    load(Side::left);
    load(Side::right);
    refresh();
}

// When the navigator returns false nothing is reloaded; otherwise load() would blank both pictures
// only to fetch the same pair again. The three steps below follow the same rule.
void FaceToFaceView::previousPair()
{
    if (m_navigator.previousPhoto())
        moved(false);
}

void FaceToFaceView::nextPair()
{
    if (m_navigator.nextPhoto(m_appState.groups()))
        moved(false);
}

void FaceToFaceView::previousGroup()
{
    if (m_navigator.previousGroup(m_appState.groups()))
        moved(true);
}

void FaceToFaceView::nextGroup()
{
    if (m_navigator.nextGroup(m_appState.groups()))
        moved(true);
}

// Needs no reload: the flag only changes which rows refresh() builds from the metadata the panes
// already hold.
void FaceToFaceView::toggleExpandedInfo()
{
    m_expanded = !m_expanded;
    refresh();
}

// Common end of every successful step. The group is published only when it changed, as a step
// between pairs leaves the active group as it was. load() does not redraw, so refresh() comes
// last.
void FaceToFaceView::moved(bool anotherGroup)
{
    if (anotherGroup)
        reviewFollow::publishActiveGroup(m_appState, m_navigator);
    load(Side::left);
    load(Side::right);
    refresh();
}

void FaceToFaceView::groupsChanged()
{
    const auto change = reviewFollow::takeGroupsChange(m_appState, m_navigator);
    if (change == reviewFollow::GroupsChange::reshaped) {
        load(Side::left);
        load(Side::right);
    } else if (change == reviewFollow::GroupsChange::sameShape) {
        // Only a side whose photo has changed is loaded again, so unchanged pictures do not
        // flicker. wantedID() is compared and not previewID, which is still empty while a preview
        // is on its way and would cause a second request.
        for (Side side : {Side::left, Side::right}) {
            const PhotoItem* item = photo(side);
            if (!item || pane(side).loader->wantedID() != item->id)
                load(side);
        }
    }
    // Runs for every kind of change, since marks, the best shot or the similarity may differ even
    // when the pictures stay.
    refresh();
}

// Publishing a group from moved() can bring this signal back to the view; only a follow() that
// reports a move goes on from here, which keeps the two from calling each other without end.
void FaceToFaceView::activeGroupChanged()
{
    if (m_navigator.follow(m_appState.activeResultGroupID(), m_appState.groups()))
        moved(true);
}

void FaceToFaceView::load(Side side)
{
    Pane& p = pane(side);
    // Clearing comes before the request: from here on isPreviewReady() is false, so the old
    // picture cannot be clicked in the name of the new photo, and a loader that answers at once
    // does not have its result wiped.
    p.previewID.reset();
    p.metadata.reset();
    p.image->clearImage();
    const PhotoItem* item = photo(side);
    if (!item) {
        p.loader->cancel();
        return;
    }
    p.loader->load(*item, cachedAsset(m_assetCache, *item));
}

void FaceToFaceView::loaded(Side side, const PreviewResult& result)
{
    // A late answer is dropped. If the user steps from photo A to B while A is loading, the result
    // carries A's ID, the side now has B, and nothing is stored.
    const PhotoItem* item = photo(side);
    if (!item || item->id != result.photoID)
        return;
    Pane& p = pane(side);
    p.metadata = result.metadata;
    // Without an image the metadata is still kept and shown, but previewID stays empty, so the
    // side counts as not ready and cannot be marked.
    if (!result.image.isNull()) {
        p.previewID = result.photoID;
        p.image->setImage(result.image);
    }
    refresh();
}

// Serves clicks, keys and the menu alike. isPreviewReady() is true only with a photo on that side,
// which is what permits the dereference below. There is no refresh() here: the redraw relies on
// AppState's signals.
void FaceToFaceView::handleImageTap(Side side)
{
    if (!isPreviewReady(side))
        return;
    if (reviewMarks::isLocked(m_appState, *photo(side))) {
        m_notice->showMessage(reviewText::lockedCannotBeMarked(), QStringLiteral("lock.fill"));
        return;
    }
    reviewMarks::toggleInCurrentGroup(m_appState, m_navigator, photo(side),
                                      reviewMarks::toggleMark);
}

// Unlike marking, this does not stop at a locked photo, since it is also the way to unlock one. It
// does wait for the preview.
void FaceToFaceView::toggleLockOfShownPhoto()
{
    if (isPreviewReady(m_chosen))
        reviewMarks::toggleInCurrentGroup(m_appState, m_navigator, photo(m_chosen),
                                          reviewMarks::toggleLock);
}

void FaceToFaceView::chooseSide(Side side)
{
    if (m_chosen == side)
        return;
    m_chosen = side;
    refresh();
}

// In Qt an accepted ShortcutOverride makes the key arrive as an ordinary key press, so the keys
// claimed here end up in keyPressEvent(). The empty page claims none of them.
bool FaceToFaceView::event(QEvent* event)
{
    // Its arrows and Return, not the menu commands of the same keys.
    // Asked only for the shortcut override: events come during construction too.
    if (event->type() == QEvent::ShortcutOverride && !showsEmptyState() &&
        claimReviewKey(event, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                               Qt::Key_Return, Qt::Key_Enter}))
        return true;
    return QWidget::event(event);
}

void FaceToFaceView::keyPressEvent(QKeyEvent* event)
{
    if (showsEmptyState() || !isPlainKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The callbacks return nothing, so true cannot mean that another pair is shown. The key is
    // accepted even if the navigator stayed where it was.
    const bool moved =
        stepByArrowKey(event, {[this] { previousPair(); }, [this] { nextPair(); },
                               [this] { previousGroup(); }, [this] { nextGroup(); }});
    if (moved) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    handleImageTap(m_chosen);
    event->accept();
}

bool FaceToFaceView::focusNextPrevChild(bool next)
{
    // Tab goes from the left picture to the right one, Shift+Tab back; past them, on to the
    // window's other controls.
    if (hasFocus() && !showsEmptyState()) {
        // Returning true tells Qt the Tab was used, so the focus stays on this view. From the
        // left, one Tab chooses the right picture and the next falls through to the base class. A
        // side without a photo is skipped.
        if (next && m_chosen == Side::left && photo(Side::right)) {
            chooseSide(Side::right);
            return true;
        }
        if (!next && m_chosen == Side::right && photo(Side::left)) {
            chooseSide(Side::left);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void FaceToFaceView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Entering by Tab starts at the left and by Shift+Tab at the right, to match
    // focusNextPrevChild(). Other reasons keep the last choice. m_chosen is set directly because
    // the ring must be redrawn even if the side is unchanged, where chooseSide() would return
    // early.
    if (event->reason() == Qt::TabFocusReason)
        m_chosen = Side::left;
    else if (event->reason() == Qt::BacktabFocusReason)
        m_chosen = Side::right;
    refresh();
}

void FaceToFaceView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Takes the key ring away, as hasFocus() is false by now.
    refresh();
}

// Only redraws from the present state and starts no load, so a caller that changes which photos
// are due must call load() itself.
void FaceToFaceView::refresh()
{
    const GroupList& groups = m_appState.groups();
    const PhotoGroup* group = m_navigator.currentGroup(groups);
    if (!group) {
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    m_pages->setCurrentWidget(m_content);
    m_bar.show(m_navigator, groups, m_navigator.pairText(groups));
    m_similarity->setText(similarityText(group->similarityScore));
    m_info->setSymbol(m_expanded ? QStringLiteral("info.circle.fill")
                                 : QStringLiteral("info.circle"));

    // Either side may still be without metadata here; loaded() calls refresh() again, so the
    // comparison is redone as each side arrives.
    const QSet<QString> differing = differingMetadataKeys(m_left.metadata, m_right.metadata);
    const PhotoItem* left = photo(Side::left);
    const PhotoItem* right = photo(Side::right);
    for (Side side : {Side::left, Side::right}) {
        Pane& p = pane(side);
        const PhotoItem* item = side == Side::left ? left : right;
        // A hidden column takes no room in the layout, so a lone photo gets the width of both.
        p.column->setVisible(item != nullptr);
        if (!item)
            continue;
        const PhotoItem* other = side == Side::left ? right : left;
        p.facts->setContent(metadataRows(*item, p.metadata, other, differing, m_expanded));
        p.image->setMarkedTint(item->isMarked);
        p.image->setBestShotBadge(group->bestPhotoID == item->id);
        const QString sideText = reviewText::sideText(*item);
        p.image->setTopRightLabel(
            sideText.isEmpty()
                ? std::nullopt
                : std::optional(CapsuleSpec{sideText, QStringLiteral("rectangle.split.2x1"),
                                            TextStyles::font(TextStyle::caption, QFont::Medium),
                                            withOpacity(Theme::systemBlue(), 0.85), 10, 5}));
        // What a click does, once the picture is there to click.
        const bool locked = reviewMarks::isLocked(m_appState, *item);
        p.image->setBottomCenterLabel(isPreviewReady(side) ? std::optional(tapHint(*item, locked))
                                                           : std::nullopt);
        p.image->setToolTip(locked ? QStringLiteral("This photo is locked")
                                   : QStringLiteral("Click to toggle mark"));
        // At most one side is ringed, and neither while the focus is elsewhere.
        p.image->setKeyRing(hasFocus() && side == m_chosen);
    }
}

} // namespace orvanta
