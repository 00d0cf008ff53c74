#pragma once

#include "platform/photos/photo_asset.h"
#include "ui/review/review_navigator.h"

#include <QHash>
#include <QString>

#include <functional>

#include <optional>

class QHBoxLayout;
class QKeyEvent;
class QWidget;

namespace orvanta {

class ActionButton;
class AppState;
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

namespace reviewMarks {
// Applies `toggle` (toggleMark or toggleLock) to `photo` inside the navigator's current group.
using GroupToggle = void (*)(AppState&, qsizetype, const QString&);
void toggleInCurrentGroup(AppState& appState, const ReviewNavigator& navigator,
                          const PhotoItem* photo, GroupToggle toggle);
} // namespace reviewMarks

} // namespace orvanta
