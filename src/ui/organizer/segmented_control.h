#pragma once

#include <QStringList>
#include <QWidget>

namespace orvanta {

// A row of equal segments, one of them selected, in the dark look: the selected segment raised
// on a lighter rounded fill. A click selects a segment and emits `selected`.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(QStringList labels, QWidget* parent = nullptr);

    const QStringList& labels() const { return m_labels; }
    int currentIndex() const { return m_current; }
    // Selects without emitting.
    void setCurrentIndex(int index);
    // Selects as a click does.
    void select(int index);
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void selected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringList m_labels;
    int m_current = 0;
};

} // namespace orvanta
