#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvanta {

class AppState;
class ShownReviewSlot;

// A review mode on screen, as the menu's group and mark commands see it. While a review is
// shown, those commands act on what it shows, never on a selection made on another screen: the
// review registers itself for its AppState while it is visible (enter), and leaves only itself.
class ShownReview {
public:
    virtual ~ShownReview() = default;

    // The group on screen (in a list of groups, the active one); none while none is shown.
    virtual std::optional<QString> shownGroupID() const = 0;
    // Moves to the group after (or before) the one on screen, as the review orders its groups;
    // nothing at either end.
    virtual void stepGroup(bool forward) = 0;
    // Whether the review shows one photo on its own, which Mark and Lock/Unlock then act on.
    // A review that shows several side by side, or a list of groups, has none.
    virtual bool showsOnePhoto() const = 0;
    virtual void toggleMarkOfShownPhoto() = 0;
    virtual void toggleLockOfShownPhoto() = 0;

    // The review registered for `state`; null while none is.
    static ShownReview* of(const AppState& state);
    static void enter(AppState& state, ShownReview* review);
    static void leave(AppState& state, const ShownReview* review);
    // Tells when the review registered for `state` changes; owned by the state.
    static ShownReviewSlot* notifier(AppState& state);
};

// The review registered for one AppState, kept as a child of it so that it goes with it.
class ShownReviewSlot : public QObject {
    Q_OBJECT

public:
    explicit ShownReviewSlot(QObject* parent)
        : QObject(parent)
    {
    }
    ShownReview* review = nullptr;

Q_SIGNALS:
    void changed();
};

} // namespace orvanta
