#pragma once

#include "state/shown_review.h"

#include <QWidget>

#include <optional>

namespace orvanta {

class AppState;
class ReviewNavigator;

// What a review mode shown on its own (One by One, Face to Face, Swipe) does as the host of its
// review: while it is visible it is the review the menu's group and mark commands act on, each
// time it is shown it takes the keyboard focus so that its keys act on what it shows, and the
// first time it is shown it begins its review (appeared).
//
// A mode that steps with a ReviewNavigator hands it over: the group on screen is the one the
// navigator stands on, and Next and Previous Group are its nextGroup and previousGroup. A mode
// that orders its cards itself overrides shownGroupID and stepGroup.
class ReviewModeView : public QWidget, public ShownReview {
    Q_OBJECT

public:
    ~ReviewModeView() override;

    std::optional<QString> shownGroupID() const override;
    void stepGroup(bool forward) override;
    virtual void previousGroup() = 0;
    virtual void nextGroup() = 0;

protected:
    ReviewModeView(AppState& appState, const ReviewNavigator* navigator, QWidget* parent);

    // The first time the view is shown: its review begins.
    virtual void appeared() = 0;
    bool hasAppeared() const { return m_appeared; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    AppState& m_appState;

private:
    const ReviewNavigator* m_groupNavigator;
    bool m_appeared = false;
};

} // namespace orvanta
