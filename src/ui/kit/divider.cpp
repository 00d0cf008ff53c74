/*
 * Paints a faint horizontal line whose height is fixed at one pixel and whose width is left to the
 * layout.
 */
#include "ui/kit/divider.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace orvanta {

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), white(0.1));
}

} // namespace orvanta
