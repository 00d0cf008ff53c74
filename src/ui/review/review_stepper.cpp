/*
 * Builds the bar that steps through groups and photos, and carries the moves, marks and locks of a
 * review into the shared app state. The widgets hold no position themselves: show() reads it from
 * a ReviewNavigator and has to run again after a move or a regrouping. A mark or lock is written
 * to the group's element first and then copied to the listed photo of the same id. When groups
 * change, the navigator catches up before its group is published as the active one; at the start
 * of a review it first follows the active group, so that publishing does not replace it.
 */
#include "ui/review/review_stepper.h"

#include "state/app_state.h"
#include "ui/kit/action_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_styles.h"
#include "ui/kit/theme.h"
#include "ui/review/preview_loader.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace orvanta {

namespace {

ActionButton* chevron(const QString& symbol, const QString& tooltip, QWidget* parent)
{
    auto* button = new ActionButton(QString(), ActionButton::Style::bordered,
                                    ActionButton::ControlSize::small, parent);
    button->setSymbol(symbol);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    return button;
}

// The minimum width keeps the arrows on both sides still while the text changes length, as from
// "Group 9 of 12" to "Group 10 of 12", as long as the text fits in it.
TextLabel* positionLabel(int minimumWidth, QWidget* parent)
{
    auto* label = new TextLabel(QString(), TextStyles::font(TextStyle::callout, QFont::Medium),
                                Theme::textPrimary(), parent);
    label->setMinimumWidth(minimumWidth);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The layout starts without a parent; addLayout() in make() takes it over.
QHBoxLayout* stepper(ActionButton* previous, TextLabel* label, ActionButton* next)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(8);
    layout->addWidget(previous);
    layout->addWidget(label);
    layout->addWidget(next);
    return layout;
}

} // namespace

void fillAsReviewBar(QWidget* widget)
{
    // A plain child widget leaves its background unpainted without auto fill, so the palette
    // colour alone would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, white(0.07));
    widget->setPalette(palette);
}

// The struct holds plain pointers: the widgets belong to the bar and the bar to `parent`, so
// copying or dropping the struct deletes nothing. Both labels stay empty until show() is called.
ReviewStepperBar ReviewStepperBar::make(QWidget* parent, QWidget* middle, int itemLabelWidth,
                                        const Tips& tips)
{
    ReviewStepperBar b;
    b.bar = new QWidget(parent);
    fillAsReviewBar(b.bar);
    b.row = new QHBoxLayout(b.bar);
    b.row->setContentsMargins(16, 8, 16, 8);
    b.previousGroup = chevron(QStringLiteral("chevron.up"), tips.previousGroup, b.bar);
    b.groupLabel = positionLabel(120, b.bar);
    b.nextGroup = chevron(QStringLiteral("chevron.down"), tips.nextGroup, b.bar);
    b.previousItem = chevron(QStringLiteral("chevron.left"), tips.previousItem, b.bar);
    b.itemLabel = positionLabel(itemLabelWidth, b.bar);
    b.nextItem = chevron(QStringLiteral("chevron.right"), tips.nextItem, b.bar);
    b.row->addLayout(stepper(b.previousGroup, b.groupLabel, b.nextGroup));
    // The stretches before and after `middle` share the spare width equally, which centres it
    // between the two steppers. Adding it to the row also makes the bar its parent.
    b.row->addStretch();
    b.row->addWidget(middle);
    b.row->addStretch();
    b.row->addLayout(stepper(b.previousItem, b.itemLabel, b.nextItem));
    return b;
}

void ReviewStepperBar::show(const ReviewNavigator& navigator, const GroupList& groups,
                            const QString& itemText) const
{
    groupLabel->setText(navigator.groupText(groups));
    itemLabel->setText(itemText);
    previousGroup->setEnabled(navigator.canGoToPreviousGroup());
    nextGroup->setEnabled(navigator.canGoToNextGroup(groups));
    previousItem->setEnabled(navigator.canGoToPreviousPhoto());
    nextItem->setEnabled(navigator.canGoToNextPhoto(groups));
}

// Modifiers are not looked at, so a caller that wants plain arrows has to filter first. True says
// that the key was an arrow, even if the move reached an end and changed nothing. All four
// functions must be set, since calling an empty std::function throws.
bool stepByArrowKey(const QKeyEvent* event, const ReviewMoves& moves)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moves.previousItem();
        return true;
    case Qt::Key_Right:
        moves.nextItem();
        return true;
    case Qt::Key_Up:
        moves.previousGroup();
        return true;
    case Qt::Key_Down:
        moves.nextGroup();
        return true;
    default:
        return false;
    }
}

// Nothing is fetched here. A photo without an identifier and one whose asset is not in the cache
// give the same empty result.
std::optional<PhotoAsset> cachedAsset(const QHash<QString, PhotoAsset>& cache,
                                      const PhotoItem& photo)
{
    if (!photo.assetIdentifier)
        return std::nullopt;
    const auto found = cache.constFind(*photo.assetIdentifier);
    if (found == cache.cend())
        return std::nullopt;
    return *found;
}

namespace reviewMarks {

namespace {

// The position must be in range, which both toggles check first. Look the copy up again after a
// change to the group instead of keeping the pointer.
const PhotoItem* groupCopy(const AppState& appState, qsizetype groupPosition,
                           const QString& photoID)
{
    for (const PhotoItem& copy : appState.groups().at(groupPosition).photos)
        if (copy.id == photoID)
            return &copy;
    return nullptr;
}

// The listed photo takes the mark and lock its copy in the group has now.
void copyFlagsToList(AppState& appState, qsizetype groupPosition, const QString& photoID)
{
    const auto listed = appState.photoPosition(photoID);
    if (!listed)
        return;
    // The flags are read after the group's own toggle has run, so whatever it did to either of
    // them reaches the list.
    const PhotoItem* copy = groupCopy(appState, groupPosition, photoID);
    const bool marked = copy && copy->isMarked;
    const bool locked = copy && copy->isLocked;
    appState.modifyPhotoAt(*listed, [marked, locked](PhotoItem& photo) {
        photo.isMarked = marked;
        photo.isLocked = locked;
    });
}

} // namespace

// A lock on either copy counts: the group's is tested first, then the listed photo of the same id.
bool isLocked(const AppState& appState, const PhotoItem& groupCopy)
{
    if (groupCopy.isLocked)
        return true;
    const PhotoItem* listed = appState.photoWithID(groupCopy.id);
    return listed && listed->isLocked;
}

void toggleMark(AppState& appState, qsizetype groupPosition, const QString& photoID)
{
    if (groupPosition < 0 || groupPosition >= appState.groups().size())
        return;
    const PhotoItem* copy = groupCopy(appState, groupPosition, photoID);
    if (!copy || isLocked(appState, *copy))
        return;
    appState.modifyGroupAt(groupPosition, [&](PhotoGroup& group) { group.toggleMark(photoID); });
    // Neither copy is locked here, so only the mark changes in the list.
    copyFlagsToList(appState, groupPosition, photoID);
}

// Unlike toggleMark(), this does not stop at a locked photo, which could otherwise never be
// unlocked.
void toggleLock(AppState& appState, qsizetype groupPosition, const QString& photoID)
{
    if (groupPosition < 0 || groupPosition >= appState.groups().size())
        return;
    appState.modifyGroupAt(groupPosition, [&](PhotoGroup& group) { group.toggleLock(photoID); });
    copyFlagsToList(appState, groupPosition, photoID);
}

void toggleInCurrentGroup(AppState& appState, const ReviewNavigator& navigator,
                          const PhotoItem* photo, GroupToggle toggle)
{
    const PhotoGroup* group = navigator.currentGroup(appState.groups());
    if (!group || !photo)
        return;
    // `photo` may point into the groups that the toggle changes, so its id is copied beforehand.
    const QString photoID = photo->id;
    // The position comes from the navigator's cache; an id that is not in it leaves everything
    // unchanged.
    if (const auto position = navigator.positionOf(group->id))
        toggle(appState, *position, photoID);
}

} // namespace reviewMarks

namespace reviewFollow {

void publishActiveGroup(AppState& appState, const ReviewNavigator& navigator)
{
    if (const auto id = navigator.groupToPublish(appState.groups(), appState.activeResultGroupID()))
        appState.setActiveResultGroupID(id);
}

GroupsChange takeGroupsChange(AppState& appState, ReviewNavigator& navigator)
{
    // Marks and locks leave the membership of the groups alone, so the cached positions still
    // hold.
    if (appState.isFlagsOnlyChange())
        return GroupsChange::flagsOnly;
    // The call refreshes the cached positions even when it returns false, so it is needed for
    // sameShape too.
    if (!navigator.groupsReshaped(appState.groups()))
        return GroupsChange::sameShape;
    publishActiveGroup(appState, navigator);
    return GroupsChange::reshaped;
}

void beginReview(AppState& appState, ReviewNavigator& navigator, PhotoLibraryService& library,
                 QObject* owner, QHash<QString, PhotoAsset>& cache)
{
    navigator.follow(appState.activeResultGroupID(), appState.groups());
    publishActiveGroup(appState, navigator);
    // The callback keeps a reference to `cache`, which must therefore exist for as long as the
    // callback can run. The fetched assets replace the whole cache; they are not merged into it.
    prefetchAssetsInBackground(
        appState.groups(), library, owner,
        [&cache](QHash<QString, PhotoAsset> assets) { cache = std::move(assets); });
}

} // namespace reviewFollow

} // namespace orvanta
