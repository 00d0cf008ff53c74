#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace orvanta {

// A row of segments of which one is chosen, as the view-mode, category and method pickers show
// it. Each segment has a title and an optional symbol; a click chooses it and emits activated.
// Setting the current segment from code emits currentChanged only (fill it under a
// QSignalBlocker to emit nothing).
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString title;
        QString symbol;
    };

    explicit SegmentedPicker(const QString& accessibleTitle, QWidget* parent = nullptr);

    void setSegments(const QList<Segment>& segments);
    const QList<Segment>& segments() const { return m_segments; }
    int count() const { return static_cast<int>(m_segments.size()); }
    // -1: none chosen.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // The widest the picker grows; 0: as wide as its segments need. It never stops short of
    // the width that shows every title whole.
    void setMaximumPickerWidth(int width);
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void currentChanged(int index);
    // The user chose a segment.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int naturalSegmentWidth(int index) const;
    // The segments side by side, each as wide as its title needs, with the frame.
    int naturalWidth() const;
    void applyMaximumWidth();
    void choose(int index);

    QList<Segment> m_segments;
    int m_current = -1;
    int m_maximumWidth = 0;
};

} // namespace orvanta
