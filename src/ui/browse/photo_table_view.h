#pragma once

#include "ui/browse/visible_thumbnail_feed.h"

#include <QSet>
#include <QString>
#include <QTableView>

namespace orvanta {

class AppState;
class PhotoListRowDelegate;
class CaptionCellDelegate;
class ThumbnailRequester;

// The photo table: Name, Dimensions, Size and Date of each photo in fixed-height rows, with
// several rows selectable. Its selection follows the ids the owner gives and reports what the
// user changed; only the rows in view ask for thumbnails. No sorting, no action on double click.
class PhotoTableView : public QTableView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;
    // Rows this far (as a share of the view's height) above and below the view load too.
    static constexpr double loadMargin = 0.25;

    PhotoTableView(AppState& appState, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setThumbnailRequester(ThumbnailRequester* requester);
    void setFileAccessGeneration(int generation);

    // Selects the rows of these photos (rows filtered out stay unselected here).
    void setSelectedIDs(const QSet<QString>& ids);
    QString idOfRow(int row) const;

Q_SIGNALS:
    // The user changed the selection: these photos were added to it and these left it.
    void selectionEdited(const QSet<QString>& added, const QSet<QString>& removed);
    void photoContextMenuRequested(const QString& id, const QPoint& globalPosition);
    void previewRequested(const QString& id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    bool onThumbnail(const QPoint& point) const;
    void applySelection();
    void scheduleWanted();
    QList<VisibleThumbnailFeed::Wanted> wantedRows() const;

    AppState& m_appState;
    PhotoListRowDelegate* m_nameDelegate;
    CaptionCellDelegate* m_captionDelegate;
    VisibleThumbnailFeed* m_feed;
    QSet<QString> m_selectedIDs;
    bool m_applyingSelection = false;
    QString m_pressedThumbnail;
};

} // namespace orvanta
