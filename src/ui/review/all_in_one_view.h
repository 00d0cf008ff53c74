#pragma once

#include "model/photo_group.h"
#include "state/shown_review.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;

namespace orvanta {

class ActionButton;
class AppState;
class GroupCardList;
class ReviewNotice;
class ThumbnailRequester;

// The review mode that lists every group of two or more photos as one scrolling column of
// group cards, with "Mark All Recommended", "Clear All Marks" and the order of the cards above
// it. A click on a card makes its group the active one and scrolls it to the top; when the view
// comes on screen it scrolls once to the active group.
//
// The order of the cards is kept until the groups or the order change; a change of marks only
// repaints the cards that show the photos concerned, and changes of the groups are taken in
// once per turn of the event loop.
//
// While it is shown it is the review the menu's group commands act on: Next and Previous Group
// (Down and Up) make the card after or before the active one active, in the order shown, and
// scroll to it; Return keeps the best photo of the active card's group and marks the others, as
// the card's Auto Mark does, so that the groups can be walked and marked by keys alone.
class AllInOneView : public QWidget, public ShownReview {
    Q_OBJECT

public:
    enum class SortOrder { groupSize, similarity };
    static QString title(SortOrder order);

    // `requester` loads the thumbnails (not owned; null: none are loaded).
    AllInOneView(AppState& appState, ThumbnailRequester* requester, QWidget* parent = nullptr);
    ~AllInOneView() override;

    // What the menu's commands act on: the active card's group; no single photo.
    std::optional<QString> shownGroupID() const override;
    void stepGroup(bool forward) override;
    bool showsOnePhoto() const override { return false; }
    void toggleMarkOfShownPhoto() override {}
    void toggleLockOfShownPhoto() override {}

    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order);
    // The groups with more than one photo, in the chosen order (positions in AppState.groups).
    const std::vector<qsizetype>& sortedGroupPositions() const { return m_sorted; }
    QStringList displayedGroupIDs() const;
    // The orders the menu offers: "Group Size" alone after a duplicate-files comparison.
    QList<SortOrder> availableOrders() const;
    bool hasRestoredInitialScrollPosition() const { return m_restored; }

    // The order of the cards as a plain function of the groups.
    static std::vector<qsizetype> sortedPositions(const QList<PhotoGroup>& groups, SortOrder order);

    void markAllRecommended();
    // The active group: its best photo kept, the others marked.
    void markActiveGroup();
    // Asks first while photos are marked (the button); clearAllMarks clears at once.
    void confirmClearAllMarks();
    void clearAllMarks();
    void scrollToActiveGroup(bool animated);

    GroupCardList* cardList() const { return m_list; }
    ActionButton* markAllButton() const { return m_markAll; }
    ActionButton* clearAllButton() const { return m_clearAll; }
    QComboBox* sortPicker() const { return m_sortPicker; }
    ReviewNotice* notice() const { return m_notice; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRelayout();
    void relayout();
    void fillSortPicker();
    void flushFlagChanges();

    AppState& m_appState;
    SortOrder m_sortOrder = SortOrder::groupSize;
    bool m_restored = false;
    bool m_initialScrollDone = false;
    std::vector<qsizetype> m_sorted;
    QStringList m_displayedIDs;
    ActionButton* m_markAll;
    ActionButton* m_clearAll;
    QComboBox* m_sortPicker;
    GroupCardList* m_list;
    ReviewNotice* m_notice;
    bool m_relayoutPending = false;
    bool m_flagsPending = false;
    bool m_allFlagsDirty = false;
    QSet<QString> m_flaggedIDs;
};

} // namespace orvanta
