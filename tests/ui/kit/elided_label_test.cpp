#include "ui/kit/elided_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>

namespace orvanta {
namespace {

TEST(ElidedLabel, FollowsItsTextInALayout)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* label = new ElidedLabel(QStringLiteral("a"), QFont(), Qt::white, Qt::ElideMiddle);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(label);
    row->addStretch(1);
    window.resize(600, 60);
    window.show();
    QApplication::processEvents();

    // A longer text gets the room it needs; a text of the same width keeps it.
    label->setText(QStringLiteral("IMG_0001 with a much longer name.jpg"));
    QApplication::processEvents();
    EXPECT_EQ(label->shownText(), label->text());
    const int wide = label->width();
    label->setText(QStringLiteral("IMG_0002 with a much longer name.jpg"));
    QApplication::processEvents();
    EXPECT_EQ(label->shownText(), label->text());
    // A minimum width holds the label when its text gets shorter.
    label->setMinimumWidth(wide);
    label->setText(QStringLiteral("b"));
    QApplication::processEvents();
    EXPECT_EQ(label->width(), wide);
    label->setMinimumWidth(0);
    label->setText(QStringLiteral("a shorter one"));
    QApplication::processEvents();
    EXPECT_LT(label->width(), wide);
}

} // namespace
} // namespace orvanta
