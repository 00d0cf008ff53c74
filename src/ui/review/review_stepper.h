#pragma once

#include "platform/photos/photo_asset.h"
#include "ui/review/review_navigator.h"

#include <QHash>
#include <QString>

#include <functional>

#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QObject;
class QWidget;

namespace orvanta {

class ActionButton;
class AppState;
class PhotoLibraryService;
class TextLabel;

// The bar over the one-by-one and the face-to-face review: the group stepper at the leading
// edge, the mode's own middle widget centred, the photo (or pair) stepper at the trailing edge.
struct ReviewStepperBar {
    // Tooltips of the four arrows; an empty one leaves its arrow without.
    struct Tips {
        QString previousGroup;
        QString nextGroup;
        QString previousItem;
        QString nextItem;
    };

    QWidget* bar = nullptr;
    QHBoxLayout* row = nullptr; // for widgets after the photo stepper
    ActionButton* previousGroup = nullptr;
    TextLabel* groupLabel = nullptr;
    ActionButton* nextGroup = nullptr;
    ActionButton* previousItem = nullptr;
    TextLabel* itemLabel = nullptr;
    ActionButton* nextItem = nullptr;

    static ReviewStepperBar make(QWidget* parent, QWidget* middle, int itemLabelWidth,
                                 const Tips& tips = {});

    // The positions and which arrows can move, for the navigator's current place.
    void show(const ReviewNavigator& navigator, const GroupList& groups,
              const QString& itemText) const;
};

// Gives `widget` the filled background of the review bars.
void fillAsReviewBar(QWidget* widget);

// The moves of a review by the arrow keys.
struct ReviewMoves {
    std::function<void()> previousItem;
    std::function<void()> nextItem;
    std::function<void()> previousGroup;
    std::function<void()> nextGroup;
};
// Left and Right step through the photos (pairs), Up and Down through the groups; true when the
// key was one of them.
bool stepByArrowKey(const QKeyEvent* event, const ReviewMoves& moves);

// The prefetched asset of `photo`, when it has an identifier that was fetched.
std::optional<PhotoAsset> cachedAsset(const QHash<QString, PhotoAsset>& cache,
                                      const PhotoItem& photo);

// Marks or locks a photo of one group from a review: the group element changes through the
// group's own toggle, then the listed photo takes that copy's flags. A photo locked in the list
// or in the group is never marked.
namespace reviewMarks {
void toggleMark(AppState& appState, qsizetype groupPosition, const QString& photoID);
void toggleLock(AppState& appState, qsizetype groupPosition, const QString& photoID);
bool isLocked(const AppState& appState, const PhotoItem& groupCopy);
// Applies `toggle` (toggleMark or toggleLock) to `photo` inside the navigator's current group.
using GroupToggle = void (*)(AppState&, qsizetype, const QString&);
void toggleInCurrentGroup(AppState& appState, const ReviewNavigator& navigator,
                          const PhotoItem* photo, GroupToggle toggle);
} // namespace reviewMarks

// Following the active group, shared by the one-by-one and the face-to-face review.
namespace reviewFollow {
// Makes the navigator's current group the active group of the review modes, when it differs.
void publishActiveGroup(AppState& appState, const ReviewNavigator& navigator);

// What a change of `AppState.groups` asks of a review, after the navigator has taken it (and
// published its new group when the groups were reshaped).
enum class GroupsChange { flagsOnly, reshaped, sameShape };
GroupsChange takeGroupsChange(AppState& appState, ReviewNavigator& navigator);

// The first showing of a review: it moves to the active group, publishes its own, and starts
// fetching the groups' library assets into `cache` (owned by `owner`).
void beginReview(AppState& appState, ReviewNavigator& navigator, PhotoLibraryService& library,
                 QObject* owner, QHash<QString, PhotoAsset>& cache);
} // namespace reviewFollow

} // namespace orvanta
