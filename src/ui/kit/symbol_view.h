#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace orvanta {

// One symbol drawn in a colour at a size, optionally in a wider frame and with a soft glow.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    explicit SymbolView(QWidget* parent = nullptr);
    SymbolView(const QString& name, qreal pixelSize, const QColor& color,
               QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    qreal pixelSize() const { return m_pixelSize; }
    void setPixelSize(qreal pixelSize);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QFont::Weight weight() const { return m_weight; }
    void setWeight(QFont::Weight weight);
    // A frame wider (or taller) than the symbol; 0 means the symbol's own size.
    void setFrameWidth(qreal width);
    void setFrameHeight(qreal height);
    // A shadow of this colour and blur radius around the symbol; a clear colour means none.
    void setGlow(const QColor& color, qreal radius);
    QColor glowColor() const { return m_glowColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    qreal m_pixelSize = 16;
    QColor m_color = Qt::white;
    QFont::Weight m_weight = QFont::Normal;
    qreal m_frameWidth = 0;
    qreal m_frameHeight = 0;
    QColor m_glowColor = Qt::transparent;
    qreal m_glowRadius = 0;
};

} // namespace orvanta
