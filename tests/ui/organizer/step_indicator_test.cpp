/*
 * Checks the chip row for the wizard's steps, first as a pure function and then as a live widget.
 * The table test hands stepChipLook a step, the current step and the highest step reached, and
 * compares the kind, symbol and enabling it returns. The widget test changes a wizard state
 * directly and through clicks, then reads the result back from the chips, the connectors and the
 * state. Its checks build on one another, so their order matters.
 */
#include "ui/organizer/step_indicator.h"

#include "support/widget_events.h"
#include "wizard_fixture.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Kind = StepChipLook::Kind;
using Step = OrganizeStep;

TEST(StepChipLookTest, KindsSymbolsAndEnabling)
{
    struct Case {
        Step step, current, highest;
        Kind kind;
        const char* symbol;
        bool enabled;
    };
    const Case cases[] = {
        // At the start only "Source" is enabled.
        {Step::selectFolder, Step::selectFolder, Step::selectFolder, Kind::current, "folder", true},
        {Step::scanning, Step::selectFolder, Step::selectFolder, Kind::unreachable,
         "magnifyingglass", false},
        // At "System" after a scan.
        {Step::selectFolder, Step::system, Step::system, Kind::completed, "checkmark", true},
        {Step::results, Step::system, Step::system, Kind::completed, "checkmark", true},
        {Step::system, Step::system, Step::system, Kind::current, "square.grid.3x3", true},
        {Step::configure, Step::system, Step::system, Kind::unreachable, "slider.horizontal.3",
         false},
        // Back from "Preview" to "Options": the preview stays reachable.
        {Step::preview, Step::configure, Step::preview, Kind::reachable, "eye", true},
        {Step::execute, Step::configure, Step::preview, Kind::unreachable, "play.circle", false},
    };
    for (const Case& c : cases) {
        // Adds the step's label to a failure message, since the expectations below print only the
        // compared values.
        SCOPED_TRACE(stepLabel(c.step).toStdString());
        const StepChipLook look = stepChipLook(c.step, c.current, c.highest);
        EXPECT_EQ(look.kind, c.kind);
        EXPECT_EQ(look.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(look.enabled, c.enabled);
    }
    const QStringList labels = {"Source",  "Scan",    "Results", "System",
                                "Options", "Preview", "Apply",   "Done"};
    // The label list is indexed by the step's integer value, so it must follow the enum's order
    // and hold one entry per step.
    for (Step step : kOrganizeSteps)
        EXPECT_EQ(stepLabel(step), labels.at(int(step)));
}

TEST(StepIndicatorTest, ConnectorsAndClicks)
{
    test::WizardFixture wizard;
    StepIndicator indicator(wizard.state, QColor(Qt::cyan));
    indicator.resize(800, 40);
    indicator.show();
    EXPECT_TRUE(indicator.chip(Step::selectFolder)->isEnabled());
    for (Step step : {Step::scanning, Step::done})
        EXPECT_FALSE(indicator.chip(step)->isEnabled());

    wizard.state.setSourceFolder(QUrl::fromLocalFile("/photos"));
    // A direct jump to "System" also raises the highest step to "System", so the connectors of the
    // earlier steps are accented while that of "System" itself is not.
    wizard.state.goToStep(Step::system);
    EXPECT_TRUE(indicator.connector(Step::scanning)->property("accented").toBool());
    EXPECT_TRUE(indicator.connector(Step::results)->property("accented").toBool());
    EXPECT_FALSE(indicator.connector(Step::system)->property("accented").toBool());
    EXPECT_FALSE(indicator.chip(Step::configure)->isEnabled());

    // Going back moves only the current step. The highest step stays at "System", which is what
    // keeps the later chips reachable.
    test::click(indicator.chip(Step::results));
    EXPECT_EQ(wizard.state.currentStep(), Step::results);
    EXPECT_EQ(wizard.state.highestCompletedStep(), Step::system);
    test::click(indicator.chip(Step::configure)); // disabled: no effect
    EXPECT_EQ(wizard.state.currentStep(), Step::results);
    test::click(indicator.chip(Step::results)); // the current step: no change
    EXPECT_EQ(wizard.state.currentStep(), Step::results);

    wizard.state.resetWizard();
    // Nothing is called on the indicator after the reset: it has to follow the state by itself and
    // end up looking like a fresh wizard.
    for (Step step : kOrganizeSteps)
        EXPECT_EQ(indicator.chip(step)->look(),
                  stepChipLook(step, Step::selectFolder, Step::selectFolder));
}

} // namespace
} // namespace orvanta
