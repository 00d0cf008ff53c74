#pragma once

#include "ui/browse/thumbnail_requester.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <vector>

class QVariantAnimation;

namespace orvanta {

class AppState;
class GroupCardWidget;
class GroupTileDelegate;
class ThumbnailRequester;

// The scrolling column of group cards of the all-in-one review, virtualised: every card's
// height is known (header alone, or header and strip), their tops are prefix sums, and only the
// cards in view exist, taken from a small pool of GroupCardWidgets. Thumbnails are asked for
// the strips in view only.
class GroupCardList : public QAbstractScrollArea {
    Q_OBJECT

public:
    // `requester` loads the strips' thumbnails (not owned; may be null in tests).
    GroupCardList(AppState& appState, ThumbnailRequester* requester, QWidget* parent = nullptr);
    ~GroupCardList() override;

    // The groups to show, as positions in AppState.groups, in display order.
    void setDisplayed(std::vector<qsizetype> positions);
    const std::vector<qsizetype>& displayed() const { return m_positions; }
    int displayedCount() const { return static_cast<int>(m_positions.size()); }
    // The display position of a group id, or -1.
    int displayIndexOf(const QString& groupID) const;

    // The cards in view again read their groups (after a change of marks).
    void refreshCards(const QSet<QString>& photoIDs, bool all);
    void setActiveGroup(const std::optional<QString>& id);

    // Scrolls so that the card of `groupID` has its top edge at the top of the view; with an
    // animation of 0.2 s when `animated`.
    void scrollToGroup(const QString& groupID, bool animated);
    int cardTop(int displayIndex) const;
    int contentHeight() const;

    // The cards that exist now, in display order.
    QList<GroupCardWidget*> visibleCards() const;
    GroupCardWidget* cardFor(const QString& groupID) const;
    GroupTileDelegate* tileDelegate() const { return m_delegate; }

Q_SIGNALS:
    void cardActivated(const QString& groupID);
    void lockedPhotoClicked(const QString& photoID);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void rebuildTops();
    void layoutCards();
    void updateScrollRange();
    void requestThumbnails();
    GroupCardWidget* takeCard();
    void toggleExpanded(const QString& groupID);

    AppState& m_appState;
    QPointer<ThumbnailRequester> m_requester;
    GroupTileDelegate* m_delegate;
    std::vector<qsizetype> m_positions;
    std::vector<int> m_tops;
    QSet<QString> m_collapsed;
    std::optional<QString> m_active;
    QList<GroupCardWidget*> m_pool;
    QHash<int, GroupCardWidget*> m_bound; // display index → card
    QHash<QString, int> m_indexOfID;
    bool m_indexStale = true;
    QPointer<QVariantAnimation> m_scrollAnimation;
    // The card opening or closing: its height eases between its two heights over 0.2 s, and
    // the cards below follow.
    QPointer<QVariantAnimation> m_expandAnimation;
    QString m_resizingGroup;
    int m_resizingHeight = -1;
};

} // namespace orvanta
