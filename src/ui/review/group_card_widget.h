#pragma once

#include "model/photo_group.h"

#include <QWidget>

class QListView;

namespace orvanta {

class ActionButton;
class AppState;
class GroupPhotosModel;
class GroupTileDelegate;

// The card of one group in the all-in-one list: a summary line (number, photo count,
// similarity, total size, marked status) and, while expanded, a strip of thumbnails on which a
// click marks or unmarks a photo, with "Auto Mark" and "Clear" for the group. Every change goes
// into the live group in AppState.groups, and from there into the photo list that holds the marks.
//
// Cards are pooled by the list: bind() points a card at another group without rebuilding it.
class GroupCardWidget : public QWidget {
    Q_OBJECT

public:
    GroupCardWidget(AppState& appState, GroupTileDelegate* delegate, QWidget* parent = nullptr);

    // Shows `group`, at 0-based position `displayIndex` of the list; `groupPosition` is where
    // the group was found in AppState.groups (a hint for finding it again).
    void bind(const PhotoGroup& group, int displayIndex, qsizetype groupPosition, bool expanded,
              bool active);
    const PhotoGroup& group() const { return m_group; }
    QString groupID() const { return m_group.id; }
    int displayIndex() const { return m_displayIndex; }
    bool isExpanded() const { return m_expanded; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool containsPhoto(const QString& id) const;

    // Texts of the summary line.
    QString titleText() const;
    QString photoCountText() const;
    QString similarityText() const;
    QString totalSizeText() const;
    QString markedStatusText() const;
    // "Saves 12.3 MB", or empty when the marked photos total 0 bytes.
    QString savingsText() const;
    static QString similarityText(double score);

    // The three actions; each does nothing when the group has left AppState.groups.
    void toggleMark(const QString& photoID);
    void autoMark();
    void clearMarks();

    QListView* strip() const { return m_strip; }
    GroupPhotosModel* stripModel() const { return m_model; }
    ActionButton* autoMarkButton() const { return m_autoMark; }
    ActionButton* clearButton() const { return m_clear; }
    QRect expandButtonRect() const;

Q_SIGNALS:
    // The card was clicked outside its thumbnails and buttons.
    void activated(const QString& groupID);
    void expandToggled(const QString& groupID);
    // A click on a locked photo, which stays unmarked.
    void lockedPhotoClicked(const QString& photoID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs `change` on the live group and syncs the marks into the list; false when the group
    // is gone.
    bool changeLiveGroup(const std::function<void(PhotoGroup&)>& change);
    void placeChildren();

    AppState& m_appState;
    PhotoGroup m_group;
    int m_displayIndex = 0;
    qsizetype m_groupPosition = -1;
    bool m_expanded = true;
    bool m_active = false;
    QListView* m_strip;
    GroupPhotosModel* m_model;
    ActionButton* m_autoMark;
    ActionButton* m_clear;
};

} // namespace orvanta
