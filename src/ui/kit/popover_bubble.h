#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace orvanta {

// A small floating panel with an arrow that points at an anchor widget. It shows below the anchor
// with the arrow on its top edge (above it when there is no room below) and takes no focus.
class PopoverBubble : public QWidget {
    Q_OBJECT
public:
    explicit PopoverBubble(QWidget* anchor);

    QVBoxLayout* contentLayout() const { return m_layout; }
    // Sizes the bubble to its content and moves it next to the anchor.
    void showAtAnchor();
    bool pointsUp() const { return m_arrowUp; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kArrow = 8;
    QPointer<QWidget> m_anchor;
    QVBoxLayout* m_layout;
    bool m_arrowUp = true;
    qreal m_arrowX = 0;
};

} // namespace orvanta
