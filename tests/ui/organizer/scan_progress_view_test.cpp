/*
 * Checks the scan screen in two parts: the static function that turns a progress report into
 * texts, counters and a bar fraction, and the live view that shows the wizard's reports and passes
 * on a cancel.
 */
#include "ui/organizer/scan_progress_view.h"

#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "wizard_fixture.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Phase = ScanProgress::ScanPhase;
using Display = ScanProgressView::Display;
using Counter = ScanProgressView::Counter;

TEST(ScanProgressViewTest, WhatEachReportShows)
{
    // One report and the complete display expected for it; the name appears in the failure
    // message.
    struct Case {
        const char* name;
        std::optional<ScanProgress> progress;
        Display display;
    };
    // The bar is processed divided by discovered: 12000 / 12345 is about 0.97. With 0 discovered
    // there is nothing to divide by, so there is no fraction at all, which differs from the 0.0 of
    // an empty bar at 0 of 1. The duplicates counter appears from 1 upwards.
    const Case cases[] = {
        {"no report", std::nullopt, {"Preparing scan...", {}, {}, std::nullopt}},
        {"first report",
         ScanProgress{Phase::discovering, 0, 0, "Scanning...", 0},
         {"Discovering files",
          {{"0", "Discovered"}, {"0", "Processed"}},
          "Scanning...",
          std::nullopt}},
        {"duplicates 1, ungrouped counts",
         ScanProgress{Phase::detectingDuplicates, 12345, 12000, "Computing hashes...", 1},
         {"Detecting duplicates",
          {{"12345", "Discovered"}, {"12000", "Processed"}, {"1", "Duplicates"}},
          "Computing hashes...",
          12000.0 / 12345.0}},
        {"empty file line, empty bar",
         ScanProgress{Phase::readingMetadata, 1, 0, "", 0},
         {"Reading metadata", {{"1", "Discovered"}, {"0", "Processed"}}, "", 0.0}},
        {"full bar",
         ScanProgress{Phase::complete, 40, 40, "", 0},
         {"Complete", {{"40", "Discovered"}, {"40", "Processed"}}, "", 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanProgressView::display(c.progress), c.display);
    }
}

TEST(ScanProgressViewTest, FollowsTheWizardsReportsAndCancels)
{
    test::WizardFixture wizard;
    int cancels = 0;
    // The view does not end the scan itself; its cancel button calls this callback.
    ScanProgressView view(wizard.state, {.onCancel = [&] { ++cancels; }}, QColor(Qt::cyan));
    view.resize(900, 700);
    view.show();
    EXPECT_EQ(view.shown().title, "Preparing scan...");
    wizard.state.setSourceFolder(QUrl::fromLocalFile("/photos"));
    wizard.state.startScan();
    // Reports through the first recorded scan. The view takes it up later, hence the wait below.
    wizard.engine->scans[0]->progress(ScanProgress{Phase::readingMetadata, 10, 3, "a.jpg", 0});
    ASSERT_TRUE(test::waitUntil([&] { return view.shown().title == "Reading metadata"; }, 5000));
    EXPECT_EQ(view.shown().fileLine, "a.jpg");
    test::click(view.cancelButton());
    EXPECT_EQ(cancels, 1);
    // The callback here just counts, so the scan goes on and its last report stays on screen.
    EXPECT_EQ(view.shown().title, "Reading metadata");
}

} // namespace
} // namespace orvanta
