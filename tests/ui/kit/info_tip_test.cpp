/*
 * Sends enter and leave events to a tip by hand and follows its popover from creation to removal,
 * counting the change signals on the way.
 */
#include "ui/kit/info_tip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>

namespace orvanta {
namespace {

TEST(InfoTip, PopoverLivesWhileThePointerIsOver)
{
    QWidget window;
    auto* tip = new InfoTip(
        QStringLiteral("Explains <i>this</i> setting in a sentence that wraps."), &window);
    window.resize(200, 100);
    tip->move(50, 20);
    window.show();
    EXPECT_EQ(tip->sizeHint(), QSize(11, 11));
    int changes = 0;
    QObject::connect(tip, &InfoTip::presentedChanged, [&] { ++changes; });

    // The local point (5, 5) plus the tip's position (50, 20) gives (55, 25) in the window.
    QEnterEvent enter(QPointF(5, 5), QPointF(55, 25), QPointF(55, 25));
    QApplication::sendEvent(tip, &enter);
    ASSERT_TRUE(tip->isPresented());
    ASSERT_NE(tip->popover(), nullptr);
    EXPECT_TRUE(tip->popover()->isVisible());
    const auto* label = tip->popover()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), tip->text());
    // Plain text makes the <i> tags in the sample show as typed instead of turning into italics.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_LE(label->width(), 260);
    // A label lower than this would cut off the last wrapped line.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(tip->popover()->geometry().top(), tip->mapToGlobal(QPoint(0, tip->height())).y())
        << "shown below the symbol";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tip, &leave);
    EXPECT_FALSE(tip->isPresented());
    EXPECT_EQ(tip->popover(), nullptr);
    // One signal for showing and one for hiding, with no repeats.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace orvanta
