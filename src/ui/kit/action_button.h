#pragma once

#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace orvanta {

// A push button in the app's look: a filled ("bordered prominent"), translucent ("bordered") or
// bare ("plain") button at one of three control sizes, with an optional leading symbol.
class ActionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { borderedProminent, bordered, plain };
    enum class ControlSize { small, regular, large };

    explicit ActionButton(const QString& text, Style style = Style::bordered,
                          ControlSize size = ControlSize::regular, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    void setButtonStyle(Style style);
    ControlSize controlSize() const { return m_size; }
    void setControlSize(ControlSize size);
    // Fill of a prominent button and text of a plain one; the palette's highlight when not set.
    void setTint(const QColor& color);
    // Replaces a prominent button's fill with a gradient.
    void setGradient(const DiagonalGradient& gradient);
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }
    void setTextColor(const QColor& color);
    // A capsule instead of a rounded rectangle.
    void setCapsule(bool capsule);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int height() const;
    QFont buttonFont() const;
    qreal horizontalPadding() const;
    QColor tint() const;

    Style m_style;
    ControlSize m_size;
    std::optional<QColor> m_tint;
    std::optional<DiagonalGradient> m_gradient;
    std::optional<QColor> m_textColor;
    QString m_symbol;
    bool m_capsule = false;
    bool m_hovered = false;
};

} // namespace orvanta
