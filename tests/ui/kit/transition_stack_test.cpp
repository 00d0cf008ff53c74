/*
 * Drives a three-page TransitionStack with animations switched off and then on, and checks that
 * both ways end in the same settled state. The speed factor is a setting shared beyond one stack,
 * so each test sets it before building its Stack.
 */
#include "support/widget_events.h"
#include "ui/kit/animations.h"
#include "ui/kit/transition_stack.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace orvanta {
namespace {

// Page 2 enters with scaleAndFade and the other two with fade, so a switch to 2 and a switch to 1
// exercise different entrances.
struct Stack {
    TransitionStack stack;
    QLabel* pages[3];

    Stack()
    {
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QLabel(QString::number(i));
            stack.addPage(pages[i], i == 2 ? TransitionStack::Entrance::scaleAndFade
                                           : TransitionStack::Entrance::fade);
        }
        stack.resize(300, 200);
        stack.show();
    }

    // Only the current page is left shown, whole and clickable.
    void expectSettledOn(int index) const
    {
        EXPECT_EQ(stack.currentIndex(), index);
        EXPECT_EQ(stack.currentWidget(), pages[index]);
        EXPECT_FALSE(stack.isAnimating());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pages[i]->isVisible(), i == index) << i;
            EXPECT_EQ(pages[i]->graphicsEffect(), nullptr) << i;
            EXPECT_FALSE(pages[i]->testAttribute(Qt::WA_TransparentForMouseEvents)) << i;
        }
    }
};

TEST(TransitionStack, SwitchesAtOnceWithAnimationsOff)
{
    Animations::setSpeedFactor(0);
    Stack s;
    s.expectSettledOn(0);
    s.stack.setCurrentIndex(2);
    s.expectSettledOn(2);
    // Only indexes 0 to 2 exist; an index out of range must be ignored and leave page 2 current.
    s.stack.setCurrentIndex(7);
    s.expectSettledOn(2);
}

TEST(TransitionStack, FadesBetweenPagesAndEndsOnTheLastChoice)
{
    Animations::setSpeedFactor(1);
    Stack s;
    s.stack.setCurrentIndex(2);
    // The state is the new page at once; only the drawing takes time.
    EXPECT_EQ(s.stack.currentWidget(), s.pages[2]);
    EXPECT_TRUE(s.stack.isAnimating());
    EXPECT_TRUE(s.pages[0]->isVisible()) << "the old page fades out";
    EXPECT_TRUE(s.pages[0]->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(s.stack.grab().isNull());
    EXPECT_TRUE(test::waitUntil([&] { return !s.stack.isAnimating(); }, 3000));
    s.expectSettledOn(2);

    // A switch during a switch, and a switch back to the page going out.
    s.stack.setCurrentIndex(1);
    s.stack.setCurrentIndex(0);
    // No events are processed between these three calls, so each one interrupts the transition
    // before it. The last choice wins, and no effect or mouse blocking may stay behind on any
    // page.
    s.stack.setCurrentIndex(1);
    EXPECT_TRUE(test::waitUntil([&] { return !s.stack.isAnimating(); }, 3000));
    s.expectSettledOn(1);
    // The factor outlives this test, so it is put back to keep later widget tests from running
    // animated.
    Animations::setSpeedFactor(0);
}

} // namespace
} // namespace orvanta
