#pragma once

#include <QFrame>
#include <QRectF>

class QPainter;
class QVBoxLayout;

namespace orvanta {

// The translucent rounded card that groups content on every screen. Both values are always given.
struct GlassCardModifier {
    qreal cornerRadius;
    qreal padding;

    // Paints the card's layers for content whose padded bounds are `rect`: the dark translucent
    // "material" at 0.3, white at 0.07 over it, and a 1-pixel white 0.12 border inside the edge.
    void paint(QPainter& painter, const QRectF& rect) const;
};

// A widget that wears the glass card behind its content; the content goes into contentLayout(),
// whose margins are the card's padding.
class GlassCard : public QFrame {
    Q_OBJECT
public:
    GlassCard(GlassCardModifier modifier, QWidget* parent = nullptr);

    const GlassCardModifier& modifier() const { return m_modifier; }
    void setModifier(GlassCardModifier modifier);

    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlassCardModifier m_modifier;
    QVBoxLayout* m_layout;
};

} // namespace orvanta
