/*
 * Builds empty-state views from different sets of texts and callbacks and inspects the child
 * widgets that result. Labels and buttons are looked up in Qt's object tree, so a hidden widget
 * counts as much as a visible one. The layout test finds the card and the subtitle by object name,
 * so renaming those objects breaks it.
 */
#include "ui/kit/empty_state_view.h"

#include "support/widget_events.h"
#include "ui/kit/action_button.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace orvanta {
namespace {

// Follows the order of findChildren(), so comparing with a list also checks that the title's label
// comes before the subtitle's.
QStringList labelTexts(const QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST(EmptyStateView, ShowsOnlyWhatIsGiven)
{
    EmptyStateView bare(QStringLiteral("photo"), QStringLiteral("No Photos"), QString());
    EXPECT_EQ(labelTexts(bare), QStringList{QStringLiteral("No Photos")});
    EXPECT_EQ(bare.findChildren<QAbstractButton*>().size(), 0);

    // A title without its action shows no row at all, and a second button never stands alone.
    int secondary = 0;
    // The counter is shared with the next view. It is still 0 there, as this view has no button to
    // click.
    EmptyStateView noAction(QStringLiteral("photo"), QStringLiteral("T"), QStringLiteral("S"),
                            QStringLiteral("Add"), {}, QStringLiteral("Other"),
                            [&] { ++secondary; });
    EXPECT_EQ(noAction.findChildren<QAbstractButton*>().size(), 0);
    EXPECT_EQ(labelTexts(noAction), (QStringList{QStringLiteral("T"), QStringLiteral("S")}));

    int primary = 0;
    EmptyStateView both(
        QStringLiteral("photo"), QStringLiteral("T"), QStringLiteral("S"), QStringLiteral("Add"),
        [&] { ++primary; }, QStringLiteral("Other"), [&] { ++secondary; });
    ASSERT_NE(both.actionButton(), nullptr);
    ASSERT_NE(both.secondaryActionButton(), nullptr);
    EXPECT_EQ(both.actionButton()->text(), "Add");
    EXPECT_EQ(both.actionButton()->style(), ActionButton::Style::borderedProminent);
    EXPECT_EQ(both.secondaryActionButton()->style(), ActionButton::Style::bordered);
    both.actionButton()->click();
    both.secondaryActionButton()->click();
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(secondary, 1);

    // An empty callback drops the second button even though its title is given.
    EmptyStateView oneButton(QStringLiteral("photo"), QStringLiteral("T"), QString(),
                             QStringLiteral("Add"), [] {}, QStringLiteral("Other"), {});
    EXPECT_NE(oneButton.actionButton(), nullptr);
    EXPECT_EQ(oneButton.secondaryActionButton(), nullptr);
}

TEST(EmptyStateView, TextsArePlainAndTheCardStaysWithinItsWidth)
{
    EmptyStateView view(
        QStringLiteral("photo"), QStringLiteral("<b>bold</b>"),
        QStringLiteral("A long explanation that has to wrap over more than one line of text."));
    view.resize(1000, 700);
    view.show();
    for (const QLabel* label : view.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const QWidget* card = view.findChild<QWidget*>(QStringLiteral("emptyStateCard"));
    ASSERT_NE(card, nullptr);
    // The view is 1000 wide, so this limit comes from the card itself and not from a lack of room.
    EXPECT_LE(card->width(), 460);
    // QRect::center() rounds to whole pixels, hence the tolerance of 1.
    EXPECT_NEAR(card->geometry().center().x(), view.rect().center().x(), 1);
    EXPECT_NEAR(card->geometry().center().y(), view.rect().center().y(), 1);
    const QWidget* subtitle = view.findChild<QWidget*>(QStringLiteral("emptyStateSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_LE(subtitle->width(), 340);
}

} // namespace
} // namespace orvanta
