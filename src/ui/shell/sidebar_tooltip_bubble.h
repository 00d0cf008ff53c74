#pragma once

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace orvanta {

// The small dark bubble beside a collapsed sidebar icon. It lives in the sidebar's window, above
// the detail area, fades in and out, and never takes pointer events.
class SidebarTooltipBubble : public QWidget {
    Q_OBJECT
public:
    explicit SidebarTooltipBubble(QWidget* window);

    // Shows `text` with the bubble's top-left corner at `topLeft` (window coordinates).
    void present(const QString& text, const QPoint& topLeft);
    void dismiss();

    QString text() const { return m_text; }
    bool isPresented() const { return m_presented; }
    // Where the bubble itself starts (without its shadow), in window coordinates.
    QPoint bubbleTopLeft() const;
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeTo(double target);
    QSize bubbleSize() const;

    static constexpr int kMargin = 6; // room for the shadow
    QString m_text;
    bool m_presented = false;
    double m_opacity = 0;
    QPointer<QVariantAnimation> m_fade;
};

} // namespace orvanta
