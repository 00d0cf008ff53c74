/*
 * Checks how a folder system is recommended from a scan, how its example tree is shown on a card,
 * and how a choice reaches the wizard's configuration. The first two parts mostly call static
 * functions with made-up scans and systems. The last one clicks through a shown view and compares
 * the configuration in the shared wizard state after each step, since tapping a card, going back
 * and going on each change different parts of it.
 */
#include "ui/organizer/system_picker_view.h"

#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "wizard_fixture.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using System = OrganizationSystem;

// Fills in only what the recommendation tests vary: the camera names, as in Camera-0 and Camera-1
// for two cameras, and the two counts.
ScanResult scanOf(int cameras, qsizetype files, qsizetype withGPS)
{
    ScanResult r;
    for (int i = 0; i < cameras; ++i)
        r.camerasDetected.append(QStringLiteral("Camera-%1").arg(i));
    r.totalFileCount = files;
    r.withGPS = withGPS;
    return r;
}

TEST(SystemPickerTest, RecommendedSystem)
{
    // A null scan is valid input and gives the chronological system.
    EXPECT_EQ(SystemPickerView::recommendedSystem(nullptr), System::chronological);
    struct Case {
        const char* name;
        ScanResult scan;
        System expected;
    };
    // The rows pin the order of the rules. Four cameras outweigh full GPS coverage, but with three
    // cameras 3 of 5 located (60%) gives events and 2 of 4 (50%) does not. A single camera gives
    // the flat system only when too few photos are located. The rows with zero files cover a share
    // that has no divisor.
    const Case cases[] = {
        {"four cameras, all located", scanOf(4, 10, 10), System::chronological},
        {"3 of 5 located", scanOf(3, 5, 3), System::eventBased},
        {"2 of 4 located", scanOf(3, 4, 2), System::chronological},
        {"no files, one camera", scanOf(1, 0, 0), System::flatChronological},
        {"no files, no camera", scanOf(0, 0, 0), System::chronological},
        {"one camera, most located", scanOf(1, 10, 8), System::eventBased},
        {"two cameras", scanOf(2, 10, 1), System::chronological},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SystemPickerView::recommendedSystem(&c.scan), c.expected);
    }
}

TEST(SystemPickerTest, ExampleTreesAndCards)
{
    EXPECT_EQ(SystemPickerView::exampleTree(System::flatChronological),
              QString::fromUtf8("Photos/\n├── 2019-07-15/\n├── 2019-07-16/\n├── 2019-12-25/\n"
                                "├── 2020-03-10/\n└── 2024-11-28/"));
    EXPECT_EQ(SystemPickerView::exampleTree(System::chronological).split('\n').size(), 10);
    EXPECT_EQ(SystemPickerView::exampleTree(System::custom).split('\n').at(1),
              "Example: {year}/{month_name}/{camera_short}/");

    test::WizardFixture wizard;
    SystemPickerView view(wizard.state, {}, QColor(Qt::cyan));
    // A card shortens long trees: the ten chronological lines become six, the last one ending in
    // an ellipsis. The flat tree has exactly six lines and is shown whole.
    const QStringList shown = view.card(System::chronological)->shownTree().split('\n');
    ASSERT_EQ(shown.size(), 6);
    EXPECT_TRUE(shown.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(view.card(System::flatChronological)->shownTree(),
              SystemPickerView::exampleTree(System::flatChronological));
}

TEST(SystemPickerTest, TapNextAndBack)
{
    test::WizardFixture wizard;
    int nexts = 0;
    int backs = 0;
    // The callbacks capture the counters by reference, so the counters are declared before the
    // view and outlive it.
    SystemPickerView view(wizard.state, {.onNext = [&] { ++nexts; }, .onBack = [&] { ++backs; }},
                          QColor(Qt::cyan));
    view.resize(1000, 800);
    view.show();
    EXPECT_TRUE(view.card(System::chronological)->isSelected());
    EXPECT_TRUE(view.card(System::chronological)->isRecommended());

    // The configuration is copied, edited and set back as a whole. These two patterns are what the
    // later checks look for to see which template was kept.
    OrganizationConfig edited = wizard.state.config();
    edited.folderTemplate.pattern = QStringLiteral("{event}");
    edited.fileTemplate.pattern = QStringLiteral("{original_name}");
    wizard.state.setConfig(edited);

    // A tap selects at once; "Back" keeps the edited folder template.
    test::click(view.card(System::cameraFirst));
    EXPECT_EQ(wizard.state.config().system, System::cameraFirst);
    EXPECT_TRUE(view.card(System::cameraFirst)->isSelected());
    EXPECT_FALSE(view.card(System::chronological)->isSelected());
    test::click(view.backButton());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(wizard.state.config().folderTemplate.pattern, "{event}");

    // "Next" writes the system's template and keeps the file template.
    test::click(view.card(System::custom));
    test::click(view.primaryButton());
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(wizard.state.config().folderTemplate.pattern, "{year}/{year}-{month}");
    EXPECT_EQ(wizard.state.config().fileTemplate.pattern, "{original_name}");
}

} // namespace
} // namespace orvanta
