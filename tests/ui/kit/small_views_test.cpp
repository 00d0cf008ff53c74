/*
 * Exercises the small views through their public state, their child widgets and their painted
 * pixels. Widget tests show a view, send it a click or an event and read the result, mostly
 * without waiting, which needs a speed factor of 0; the sweep test alone changes that factor and
 * restores it. The trash alert tests swap the global dialog service for a stub that answers at
 * once, so a whole question and answer passes inside one call. The spring curve is plain
 * arithmetic and is sampled directly.
 */
#include "common/dialog_service.h"
#include "kit_test_helpers.h"
#include "ui/kit/action_button.h"
#include "ui/kit/animations.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/info_tip.h"
#include "ui/kit/progress_ring.h"
#include "ui/kit/pulsing_orb.h"
#include "ui/kit/text_label.h"
#include "ui/kit/trash_confirmation_alert.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>

#include <cmath>
#include <limits>

namespace orvanta {
namespace {

// Searches the whole subtree, hidden labels included. Callers compare complete lists, so an extra
// label, even one with empty text, or a changed order in the object tree fails them.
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

    // The reverse of the case above: a second title without its action loses only its own button,
    // and the primary one stays.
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
    // Plain text format keeps the tags in the title visible as characters instead of turning them
    // into bold type.
    for (const QLabel* label : view.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const QWidget* card = view.findChild<QWidget*>(QStringLiteral("emptyStateCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_LE(card->width(), 460);
    // geometry() is relative to the card's parent, so this comparison expects that parent to start
    // at the view's origin. The tolerance of 1 absorbs the rounding of integer centres.
    EXPECT_NEAR(card->geometry().center().x(), view.rect().center().x(), 1);
    EXPECT_NEAR(card->geometry().center().y(), view.rect().center().y(), 1);
    const QWidget* subtitle = view.findChild<QWidget*>(QStringLiteral("emptyStateSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_LE(subtitle->width(), 340);
}

TEST(ProgressRing, PercentageTextCutsTowardZero)
{
    struct Case {
        double progress;
        const char* text;
    };
    // The fraction is multiplied by 100 and cut: 0.426 gives 42.6 and shows 42. The last rows
    // cover input that a plain conversion to int could not hold.
    const Case cases[] = {
        {0.426, "42%"},
        {1.0, "100%"},
        {0.0, "0%"},
        {0.999, "99%"},
        {-0.005, "0%"},
        {std::numeric_limits<double>::quiet_NaN(), "0%"},
        {std::numeric_limits<double>::infinity(), "0%"},
        {1e300, "2000000000%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressRing::percentageText(c.progress), QString::fromLatin1(c.text))
            << c.progress;
}

TEST(ProgressRing, StartsEmptyAndFollowsProgressOnceShown)
{
    ProgressRing ring(0.426, 6, 80, true, Qt::gray, Qt::green);
    EXPECT_EQ(ring.sizeHint(), QSize(80, 80));
    EXPECT_EQ(ring.animatedProgress(), 0.0) << "a new ring starts empty";
    ring.show();
    // Read with no wait in between, so show() must already have brought the value to its target.
    EXPECT_DOUBLE_EQ(ring.animatedProgress(), 0.426);
    ring.setProgress(1.0);
    EXPECT_DOUBLE_EQ(ring.animatedProgress(), 1.0);
    // A value that is not finite is drawn as an empty ring without stopping anything.
    ring.setProgress(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(ring.grab().isNull());
}

TEST(ProgressRing, SweepsToItsValueWhenAnimated)
{
    // From here until the reset at the end, changes take real time. Everything in between uses
    // EXPECT rather than ASSERT, because a failed ASSERT would return early and leave the factor
    // at 1 for later tests.
    Animations::setSpeedFactor(1);
    ProgressRing ring(0.8, 6, 80, true, Qt::gray, Qt::green);
    ring.show();
    EXPECT_LT(ring.animatedProgress(), 0.8) << "the sweep takes time";
    EXPECT_TRUE(test::waitUntil([&] { return ring.animatedProgress() == 0.8; }));
    ring.setProgress(0.3);
    EXPECT_TRUE(test::waitUntil([&] { return ring.animatedProgress() == 0.3; }));

    PulsingOrb orb(Qt::cyan, 60);
    orb.show();
    EXPECT_TRUE(orb.isAnimating());
    // A phase above 0.2 proves that the animation really advances, not just that it reports itself
    // as running.
    EXPECT_TRUE(test::waitUntil([&] { return orb.phase() > 0.2; }));
    orb.hide();
    EXPECT_FALSE(orb.isAnimating()) << "nothing breathes off screen";
    Animations::setSpeedFactor(0);
}

TEST(ProgressRing, PercentageIsDrawnOnlyWhenAsked)
{
    // Counts visible pixels lighter than 128 in columns 25 to 74 and rows 35 to 64. With a line of
    // 4 on a side of 100 the ring stays outside that area, and its colours are transparent anyway.
    auto centreInk = [](bool showPercentage) {
        ProgressRing ring(0.5, 4, 100, showPercentage, Qt::transparent, Qt::transparent);
        ring.show();
        const QImage image = ring.grab().toImage();
        int ink = 0;
        for (int y = 35; y < 65; ++y)
            for (int x = 25; x < 75; ++x)
                ink += qAlpha(image.pixel(x, y)) > 0 && QColor(image.pixel(x, y)).lightness() > 128;
        return ink;
    };
    EXPECT_GT(centreInk(true), 0);
    EXPECT_EQ(centreInk(false), 0);
}

TEST(PulsingOrb, PulsesWhileOnScreen)
{
    PulsingOrb orb(Qt::magenta, 120);
    EXPECT_FALSE(orb.pulse());
    EXPECT_EQ(orb.sizeHint(), QSize(138, 138)) << "room for the grown halo";
    orb.show();
    EXPECT_TRUE(orb.pulse());
    EXPECT_DOUBLE_EQ(orb.phase(), 1.0) << "without animations the orb rests at its peak";
    orb.hide();
    EXPECT_TRUE(orb.pulse()) << "pulse is never set back";
}

TEST(InfoTip, PopoverLivesWhileThePointerIsOver)
{
    // The window owns the tip as its parent and deletes it at the end of the test, so the tip is
    // never deleted by hand.
    QWidget window;
    auto* tip = new InfoTip(
        QStringLiteral("Explains <i>this</i> setting in a sentence that wraps."), &window);
    window.resize(200, 100);
    tip->move(50, 20);
    window.show();
    EXPECT_EQ(tip->sizeHint(), QSize(11, 11));
    int changes = 0;
    QObject::connect(tip, &InfoTip::presentedChanged, [&] { ++changes; });

    // The local point (5, 5) in a tip placed at (50, 20) is (55, 25) in the window. sendEvent
    // delivers before it returns, so the popover can be checked on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(55, 25), QPointF(55, 25));
    QApplication::sendEvent(tip, &enter);
    ASSERT_TRUE(tip->isPresented());
    ASSERT_NE(tip->popover(), nullptr);
    EXPECT_TRUE(tip->popover()->isVisible());
    // This label belongs to the popover, so it must not be used once the leave event has removed
    // that.
    const auto* label = tip->popover()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), tip->text());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_LE(label->width(), 260);
    // A wrapped label needs at least heightForWidth of its actual width; anything less would cut
    // off the last lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(tip->popover()->geometry().top(), tip->mapToGlobal(QPoint(0, tip->height())).y())
        << "shown below the symbol";

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tip, &leave);
    EXPECT_FALSE(tip->isPresented());
    EXPECT_EQ(tip->popover(), nullptr);
    // One change for opening and one for closing; a repeated signal for the same state would raise
    // the count.
    EXPECT_EQ(changes, 2);
}

// Answers every question with a fixed button and records what was asked.
class AnsweringDialogService final : public DialogService {
public:
    explicit AnsweringDialogService(int answer)
        : m_answer(answer)
    {
    }
    void chooseFolders(const FolderChoiceRequest&, std::function<void(QStringList)> done) override
    {
        // Answers with an empty list, so a caller waiting for folders still gets its callback.
        done({});
    }
    void ask(const QuestionRequest& request, std::function<void(int)> done) override
    {
        // Recorded before done runs, because done calls straight into the asker's code, which may
        // go on to check or ask more.
        asked.append(request);
        done(m_answer);
    }
    QList<QuestionRequest> asked;

private:
    int m_answer;
};

// Installs a service for one scope. Declare it after the service it points to: locals are
// destroyed in reverse order, so the global pointer is cleared before the service dies. It resets
// to null, not to whatever was installed before.
struct ServiceGuard {
    explicit ServiceGuard(DialogService* s) { DialogService::setInstance(s); }
    ~ServiceGuard() { DialogService::setInstance(nullptr); }
};

TEST(TrashConfirmationAlert, MessageTexts)
{
    // The arguments are the photo count, the bytes, the number from the Photos Library and the
    // number from folders. The last two choose the closing text: only folders gives the file
    // sentence, only library the photo sentence, and both give a line each. Sizes are decimal, so
    // 2'500'000 bytes read as 2.5 MB.
    EXPECT_EQ(TrashConfirmationAlert::message(1, 2'500'000, 0, 1),
              "Are you sure you want to move 1 photo to the Trash?\n\n"
              "This will free approximately 2.5 MB.\n\n"
              "Files will be moved to the system Trash.");
    EXPECT_EQ(TrashConfirmationAlert::message(3, 12'345'678, 3, 0),
              "Are you sure you want to move 3 photos to the Trash?\n\n"
              "This will free approximately 12.3 MB.\n\n"
              "Photos will be moved to the Trash.");
    EXPECT_EQ(TrashConfirmationAlert::message(5, 0, 3, 2),
              "Are you sure you want to move 5 photos to the Trash?\n\n"
              "This will free approximately Zero KB.\n\n"
              "3 from Photos Library (moved to Trash)\n"
              "2 from folders (moved to Trash)");
    // Nothing of either kind counted: the file sentence.
    EXPECT_TRUE(TrashConfirmationAlert::message(0, 0, 0, 0)
                    .endsWith("Files will be moved to the system Trash."));
    EXPECT_TRUE(TrashConfirmationAlert::message(0, 0, 0, 0)
                    .startsWith("Are you sure you want to move 0 photos"));

    const QuestionRequest request = TrashConfirmationAlert::request(1, 1, 0, 1);
    EXPECT_EQ(request.title, "Move to Trash");
    EXPECT_EQ(request.buttons, (QStringList{"Cancel", "Move to Trash"}));
    // Both indexes point at "Cancel" in the button list, so accepting the default moves nothing to
    // the Trash.
    EXPECT_EQ(request.cancelButton, 0);
    EXPECT_EQ(request.defaultButton, 0);
    EXPECT_TRUE(request.destructive);
}

TEST(TrashConfirmationAlert, ConfirmsOnlyThroughMoveToTrashAndClosesItself)
{
    // 0 is Cancel, 1 is Move to Trash, and -1 matches no button; it must count as a refusal too.
    for (int answer : {0, -1, 1}) {
        AnsweringDialogService service(answer);
        ServiceGuard guard(&service);
        TrashConfirmationAlert alert;
        alert.setFigures(2, 3'000'000, 0, 2);
        int confirmed = 0;
        alert.setOnConfirm([&] {
            EXPECT_FALSE(alert.isPresented()) << "closed before the confirmation runs";
            ++confirmed;
        });
        int changes = 0;
        QObject::connect(&alert, &TrashConfirmationAlert::presentedChanged, [&] { ++changes; });
        // The stub answers inside this call, so the alert has opened, asked and closed again by
        // the time it returns. That explains a false isPresented() and exactly two changes.
        alert.setPresented(true);
        EXPECT_FALSE(alert.isPresented()) << answer;
        EXPECT_EQ(confirmed, answer == 1 ? 1 : 0) << answer;
        EXPECT_EQ(changes, 2);
        ASSERT_EQ(service.asked.size(), 1);
        EXPECT_TRUE(service.asked[0].text.contains("move 2 photos"));
    }
}

TEST(SpringCurve, SettlesOnItsEndAfterAtMostASmallOvershoot)
{
    // For a standard damped spring starting at rest, a fraction of 0.825 overshoots by exp(-pi *
    // 0.825 / sqrt(1 - 0.825 * 0.825)), about 1 %, which fits between the two bounds on the peak.
    const SpringCurve spring{0.3, 0.825};
    EXPECT_DOUBLE_EQ(spring.value(0), 0);
    double peak = 0;
    for (double t = 0; t < spring.settlingSeconds(); t += 0.005)
        peak = std::max(peak, spring.value(t));
    EXPECT_GT(peak, 1.0) << "a damping fraction below 1 overshoots";
    EXPECT_LT(peak, 1.02);
    EXPECT_NEAR(spring.value(spring.settlingSeconds()), 1, 1e-3);
    EXPECT_LT(spring.settlingSeconds(), 0.5);
    // At a fraction of 1 the curve approaches its end from below, so no sample may pass 1.
    const SpringCurve critical{0.3, 1.0};
    for (double t = 0; t < 1; t += 0.01)
        EXPECT_LE(critical.value(t), 1.0);
}

} // namespace
} // namespace orvanta
