#pragma once

#include <QAbstractListModel>
#include <QListView>

namespace orvanta {

class VideoRowDelegate;
class VideoRowSource;

// The rows of the video list: positions of the screen's videos, largest first.
class VideoRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit VideoRowModel(const VideoRowSource& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void reset();
    void rowChanged(int row);
    void allRowsChanged();

private:
    // After a reset or a resize the rows are laid out later: the range is told once they are.
    void scheduleVisibleRowsChanged();

    const VideoRowSource& m_source;
    bool m_visibleRowsPending = false;
};

// The video list: a painted row per video, clicks turned into the row's actions by hit area.
// Tells the screen which rows are on screen so that only those load.
class VideoRowList : public QListView {
    Q_OBJECT
public:
    VideoRowList(const VideoRowSource& source, const QColor& accent, QWidget* parent = nullptr);

    VideoRowModel* rowModel() const { return m_model; }
    // The positions shown now, first to last; empty when none.
    std::pair<int, int> visibleRange() const;
    // Runs the part of a row under a point of the viewport, as a click would.
    void clickAt(const QPoint& viewportPoint);
    QRect rowRect(int row) const;

Q_SIGNALS:
    void checkboxClicked(int row);
    void thumbnailClicked(int row);
    void actionClicked(int row, const QPoint& globalPosition);
    void visibleRowsChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // After a reset or a resize the rows are laid out later: the range is told once they are.
    void scheduleVisibleRowsChanged();

    const VideoRowSource& m_source;
    bool m_visibleRowsPending = false;
    VideoRowModel* m_model;
    VideoRowDelegate* m_delegate;
};

} // namespace orvanta
