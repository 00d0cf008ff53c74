/*
 * Pins the palette to exact numbers: the named gradients, the text colours, and a background and
 * accent for each screen. Expected values live in a table that expectColor compares channel by
 * channel, and the table must be as long as the list of Screen cases. A second pass compares the
 * screens pairwise, so two screens that become equal by accident fail just as a broken intended
 * match does. The over() checks cover how a gradient is stretched across a rectangle, corner to
 * corner for the two-colour kind and top to bottom for backgrounds.
 */
#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace orvanta {
namespace {

// Colours keep 16 bits per channel.
void expectColor(const QColor& actual, double r, double g, double b, double a = 1.0)
{
    // One 16-bit step is 1/65535, about 1.5e-5, so a correctly rounded channel is off by at most
    // half of that and passes. Eight bits would not: 0.45 becomes 115/255, about 0.45098, which
    // misses by roughly 1e-3.
    EXPECT_NEAR(actual.redF(), r, 2e-5);
    EXPECT_NEAR(actual.greenF(), g, 2e-5);
    EXPECT_NEAR(actual.blueF(), b, 2e-5);
    EXPECT_NEAR(actual.alphaF(), a, 2e-5);
}

TEST(Theme, GradientAndTextColours)
{
    expectColor(Theme::violetGradient().first, 0.45, 0.2, 0.85);
    expectColor(Theme::violetGradient().second, 0.65, 0.25, 0.9);
    expectColor(Theme::magentaGradient().first, 0.75, 0.2, 0.55);
    expectColor(Theme::magentaGradient().second, 0.55, 0.15, 0.8);
    expectColor(Theme::blueGradient().first, 0.15, 0.35, 0.85);
    expectColor(Theme::blueGradient().second, 0.3, 0.55, 0.95);
    expectColor(Theme::orangeGradient().first, 0.9, 0.45, 0.15);
    expectColor(Theme::orangeGradient().second, 0.95, 0.6, 0.25);
    expectColor(Theme::textPrimary(), 1, 1, 1);
    // Secondary and tertiary text are white with lower alpha, not grey, so the background shows
    // through them.
    expectColor(Theme::textSecondary(), 1, 1, 1, 0.6);
    expectColor(Theme::textTertiary(), 1, 1, 1, 0.35);
    // Shared values, built once.
    EXPECT_EQ(&Theme::violetGradient(), &Theme::violetGradient());

    // The line runs between opposite corners: it starts at (10, 20) and ends at (10 + 100, 20 +
    // 50) = (110, 70).
    const QLinearGradient diagonal = Theme::blueGradient().over(QRectF(10, 20, 100, 50));
    EXPECT_EQ(diagonal.start(), QPointF(10, 20));
    EXPECT_EQ(diagonal.finalStop(), QPointF(110, 70));
}

TEST(Theme, EveryScreenHasItsBackgroundAndAccent)
{
    // Each array holds red, green and blue. Alpha is not listed because expectColor then expects
    // its default of 1.0, meaning opaque.
    struct Row {
        Screen screen;
        double top[3], middle[3], bottom[3], accent[3];
    };
    // clang-format off
    const Row rows[] = {
        {Screen::welcome, {0.25, 0.12, 0.45}, {0.18, 0.08, 0.35}, {0.08, 0.06, 0.18}, {0.55, 0.35, 0.95}},
        {Screen::dashboard, {0.18, 0.10, 0.35}, {0.12, 0.08, 0.28}, {0.08, 0.06, 0.18}, {0.55, 0.35, 0.95}},
        {Screen::browser, {0.10, 0.18, 0.38}, {0.08, 0.12, 0.30}, {0.06, 0.08, 0.18}, {0.30, 0.60, 0.95}},
        {Screen::results, {0.20, 0.14, 0.40}, {0.14, 0.10, 0.32}, {0.08, 0.06, 0.18}, {0.50, 0.50, 0.95}},
        {Screen::smartCleanup, {0.35, 0.10, 0.45}, {0.25, 0.08, 0.40}, {0.12, 0.06, 0.22}, {0.80, 0.30, 0.70}},
        {Screen::duplicates, {0.45, 0.10, 0.22}, {0.32, 0.08, 0.18}, {0.14, 0.06, 0.12}, {0.95, 0.40, 0.55}},
        {Screen::blurry, {0.40, 0.18, 0.10}, {0.30, 0.12, 0.12}, {0.14, 0.08, 0.10}, {0.95, 0.55, 0.20}},
        {Screen::screenshots, {0.08, 0.28, 0.30}, {0.06, 0.20, 0.25}, {0.06, 0.10, 0.16}, {0.25, 0.80, 0.75}},
        {Screen::livePhotos, {0.35, 0.28, 0.08}, {0.25, 0.18, 0.08}, {0.12, 0.10, 0.06}, {0.95, 0.75, 0.20}},
        {Screen::videoCompression, {0.38, 0.10, 0.12}, {0.28, 0.08, 0.14}, {0.14, 0.06, 0.10}, {0.90, 0.30, 0.30}},
        {Screen::photoCompression, {0.10, 0.22, 0.40}, {0.08, 0.15, 0.32}, {0.06, 0.08, 0.18}, {0.40, 0.70, 0.95}},
        {Screen::locationCleanup, {0.08, 0.30, 0.18}, {0.06, 0.20, 0.14}, {0.06, 0.10, 0.10}, {0.35, 0.80, 0.45}},
        {Screen::markedPhotos, {0.35, 0.10, 0.14}, {0.25, 0.08, 0.12}, {0.12, 0.06, 0.08}, {0.90, 0.35, 0.40}},
        {Screen::memories, {0.22, 0.15, 0.42}, {0.15, 0.10, 0.32}, {0.08, 0.06, 0.18}, {0.60, 0.50, 0.95}},
        {Screen::contacts, {0.12, 0.20, 0.38}, {0.08, 0.14, 0.28}, {0.06, 0.08, 0.16}, {0.45, 0.65, 0.90}},
        {Screen::categoryReview, {0.20, 0.14, 0.40}, {0.14, 0.10, 0.32}, {0.08, 0.06, 0.18}, {0.70, 0.45, 0.90}},
        {Screen::vault, {0.18, 0.10, 0.32}, {0.12, 0.08, 0.24}, {0.07, 0.05, 0.14}, {0.55, 0.40, 0.90}},
        {Screen::organize, {0.08, 0.18, 0.30}, {0.06, 0.12, 0.22}, {0.05, 0.08, 0.14}, {0.30, 0.70, 0.85}},
        {Screen::organizeHistory, {0.08, 0.18, 0.30}, {0.06, 0.12, 0.22}, {0.05, 0.08, 0.14}, {0.35, 0.65, 0.80}},
        {Screen::settings, {0.14, 0.12, 0.18}, {0.10, 0.09, 0.14}, {0.08, 0.06, 0.12}, {0.60, 0.60, 0.65}},
    };
    // clang-format on
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(allCases<Screen>().size()));
    // The length check above makes a newly added Screen fail until it gets a row. It compares
    // counts only, so a row entered twice in place of another screen would not be caught by it.
    for (const Row& row : rows) {
        // Failures inside expectColor are reported at the helper's own lines; the trace adds which
        // screen was being checked.
        SCOPED_TRACE(toRaw(row.screen).toStdString());
        const BackgroundGradient bg = Theme::backgroundGradient(row.screen);
        expectColor(bg.top, row.top[0], row.top[1], row.top[2]);
        expectColor(bg.middle, row.middle[0], row.middle[1], row.middle[2]);
        expectColor(bg.bottom, row.bottom[0], row.bottom[1], row.bottom[2]);
        expectColor(Theme::accentColor(row.screen), row.accent[0], row.accent[1], row.accent[2]);
    }

    // Only the named pairs share a value.
    const auto screens = allCases<Screen>();
    for (Screen a : screens) {
        for (Screen b : screens) {
            // Visits each unordered pair once and skips a screen against itself: 20 screens give
            // 20 * 19 / 2 = 190 pairs. It also leaves a as the earlier enumerator, which the pair
            // conditions below depend on; reordering Screen could mean swapping the names there.
            if (a >= b)
                continue;
            // A match needs the whole gradient to agree. Welcome and dashboard both end in {0.08,
            // 0.06, 0.18} at the bottom but must still count as different.
            const bool sameBackground =
                Theme::backgroundGradient(a) == Theme::backgroundGradient(b);
            const bool sameAccent = Theme::accentColor(a) == Theme::accentColor(b);
            const bool sharedBackground = (a == Screen::results && b == Screen::categoryReview) ||
                                          (a == Screen::organize && b == Screen::organizeHistory);
            // Background and accent are shared independently: results and categoryReview have the
            // same background but different accents, while welcome and dashboard are the reverse.
            const bool sharedAccent = a == Screen::welcome && b == Screen::dashboard;
            EXPECT_EQ(sameBackground, sharedBackground)
                << toRaw(a).toStdString() << " / " << toRaw(b).toStdString();
            EXPECT_EQ(sameAccent, sharedAccent)
                << toRaw(a).toStdString() << " / " << toRaw(b).toStdString();
        }
    }

    // A background runs straight down from the top left corner, so x stays 0 and the width of 40
    // has no influence.
    const QLinearGradient vertical =
        Theme::backgroundGradient(Screen::vault).over(QRectF(0, 0, 40, 300));
    EXPECT_EQ(vertical.start(), QPointF(0, 0));
    EXPECT_EQ(vertical.finalStop(), QPointF(0, 300));
    // Must be an ASSERT, since the next line indexes stop 1. With that stop at 0.5, the middle
    // colour sits at y = 150 of 300.
    ASSERT_EQ(vertical.stops().size(), 3);
    EXPECT_DOUBLE_EQ(vertical.stops()[1].first, 0.5);
}

} // namespace
} // namespace orvanta
