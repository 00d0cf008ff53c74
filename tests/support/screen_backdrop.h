#pragma once

#include "ui/kit/theme.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace orvanta::test {

// A screen on the window's background, at the main window's size (1280 × 900), as the main
// window hosts it.
class Backdrop : public QWidget {
public:
    Backdrop(QWidget* screen, Screen kind)
        : m_kind(kind)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        resize(1280, 900);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::backgroundGradient(m_kind).over(QRectF(rect())));
    }

private:
    Screen m_kind;
};

} // namespace orvanta::test
