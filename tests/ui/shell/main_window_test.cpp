#include "ui/shell/main_window.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(MainWindowPlacement, OpensWithinTheAvailableAreaOfAnyScreen)
{
    const int bar = MainWindow::titleBarAllowance;
    struct Case {
        const char* screen;
        QRect available;
        std::optional<QRect> saved;
        QRect expected;
    };
    const Case cases[] = {
        // A desktop: the default size, centred below the title bar.
        {"desktop", {0, 0, 1920, 1080}, std::nullopt, {320, (1080 - bar - 900) / 2, 1280, 900}},
        // Too short for 900: as tall as the area allows, at its top.
        {"1280x860", {0, 0, 1280, 860}, std::nullopt, {0, 0, 1280, 860 - bar}},
        // A laptop with a panel at the top.
        {"1366x768 laptop", {0, 28, 1366, 740}, std::nullopt, {43, 28, 1280, 740 - bar}},
        // Smaller than the minimum: the minimum, top-left corner in view.
        {"tiny", {0, 0, 800, 500}, std::nullopt, {0, 0, 900, 600}},
        // A saved place that fits is kept as it is.
        {"saved", {0, 0, 1920, 1080}, QRect(100, 50, 1000, 700), {100, 50, 1000, 700}},
        // A saved place of a larger or vanished screen is pulled in and shrunk.
        {"saved elsewhere",
         {0, 0, 1366, 768},
         QRect(2500, 900, 1500, 1000),
         {0, 0, 1366, 768 - bar}},
        {"saved half off",
         {0, 0, 1600, 1000},
         QRect(-300, 600, 1000, 700),
         {0, 1000 - bar - 700, 1000, 700}},
        // A saved size below the minimum grows to it.
        {"saved small", {0, 0, 1600, 1000}, QRect(10, 10, 400, 300), {10, 10, 900, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::placement(c.available, c.saved), c.expected) << c.screen;
}

} // namespace
} // namespace orvanta
