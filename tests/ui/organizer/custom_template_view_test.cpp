/*
 * Covers the wrapping layout for token chips and the view that edits the folder and file name
 * patterns. The layout is tested as a pure function from sizes to positions. The view works on the
 * wizard state: chips, presets and typing write patterns into its configuration, and the fields
 * and the live preview show what is stored there. The preview box needs a scan with at least one
 * file, so it comes and goes with the scan results.
 */
#include "ui/organizer/custom_template_view.h"

#include "support/widget_events.h"
#include "ui/organizer/flow_layout.h"
#include "wizard_fixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using Arrangement = FlowLayout::Arrangement;

TEST(FlowLayoutTest, Arrange)
{
    struct Case {
        const char* name;
        int width;
        QList<QSize> sizes;
        Arrangement expected;
    };
    // Spacing is 4. In the wrap case the third chip would span 68 to 98 in a width of 70, so it
    // moves to y = 12 + 4 = 16, and the height is 16 + 8 = 24. The reported width is the
    // container's, even when a chip of 80 sticks out of 50.
    const Case cases[] = {
        {"empty", 100, {}, {{}, QSize(100, 0)}},
        {"one row", 100, {{30, 10}, {30, 12}}, {{{0, 0}, {34, 0}}, QSize(100, 12)}},
        {"wrap", 70, {{30, 10}, {30, 12}, {30, 8}}, {{{0, 0}, {34, 0}, {0, 16}}, QSize(70, 24)}},
        // Wider than the container: alone on its row, and the next row moves down by it.
        {"oversized chip",
         50,
         {{20, 10}, {80, 14}, {20, 10}},
         {{{0, 0}, {0, 14}, {0, 32}}, QSize(50, 42)}},
        {"oversized first", 50, {{80, 14}}, {{{0, 0}}, QSize(50, 14)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlowLayout::arrange(c.width, c.sizes, 4), c.expected);
    }
}

TEST(CustomTemplateTest, ChipsPresetsAndFields)
{
    test::WizardFixture wizard;
    CustomTemplateView view(wizard.state);
    view.resize(600, 500);
    view.show();
    ASSERT_EQ(view.folderChips().size(), 15);
    ASSERT_EQ(view.fileChips().size(), 25);
    EXPECT_EQ(view.fileChips().at(0)->text(), "{time}");
    EXPECT_EQ(view.fileChips().at(10)->text(), "{year}");
    EXPECT_EQ(view.folderChips().at(0)->toolTip(), QString::fromUtf8("4-digit year — e.g., 2019"));
    EXPECT_EQ(view.previewBox(), nullptr); // no scan yet

    OrganizationConfig config = wizard.state.config();
    // config is a local copy, so clearing the pattern takes effect only through setConfig.
    // Starting from empty makes the results of the clicks below exact.
    config.folderTemplate.pattern.clear();
    wizard.state.setConfig(config);
    view.folderChips().at(0)->click();
    EXPECT_EQ(wizard.state.config().folderTemplate.pattern, "{year}");
    // A chip appends its token without a separator and without checking for duplicates, so a
    // second click doubles it.
    view.folderChips().at(0)->click();
    EXPECT_EQ(wizard.state.config().folderTemplate.pattern, "{year}{year}");
    EXPECT_EQ(view.folderField()->text(), "{year}{year}");
    view.fileChips().at(10)->click(); // a folder token in the file section
    EXPECT_TRUE(wizard.state.config().fileTemplate.pattern.endsWith("{seq}{year}"));

    // A preset replaces both patterns, discarding what the chips had added.
    view.presetButton("Simple")->click();
    EXPECT_EQ(wizard.state.config().folderTemplate.pattern, "{date}");
    EXPECT_EQ(wizard.state.config().fileTemplate.pattern, "{date}_{time}_{seq}");
    view.fileField()->setFocus();
    // Moves the cursor to the end without selecting, so the typed text extends the pattern instead
    // of overwriting it.
    view.fileField()->end(false);
    QTest::keyClicks(view.fileField(), "_x");
    EXPECT_EQ(wizard.state.config().fileTemplate.pattern, "{date}_{time}_{seq}_x");
    // Typing in the file field must leave the folder pattern alone.
    EXPECT_EQ(wizard.state.config().folderTemplate.pattern, "{date}");
    view.presetButton("Original names")->click();
    EXPECT_EQ(wizard.state.config().folderTemplate.pattern, "{year}/{year}-{month}");
    EXPECT_EQ(wizard.state.config().fileTemplate.pattern, "{original_name}");
}

TEST(CustomTemplateTest, LivePreviewOfTheFirstFile)
{
    test::WizardFixture wizard;
    CustomTemplateView view(wizard.state);
    view.resize(600, 500);
    view.show();
    FileAnalysis file = test::sampleFile("/photos/DSC_0001.JPG");
    file.exifDateTimeOriginal = QDateTime(QDate(2019, 7, 15), QTime(14, 23, 1), Qt::UTC);
    const QUrl source = QUrl::fromLocalFile("/photos");
    wizard.scanned(source, buildScanResult(source, {file}, {}, {}, {}, {}));
    ASSERT_NE(view.previewBox(), nullptr);

    OrganizationConfig config = wizard.state.config();
    // An empty folder pattern is valid and puts the file directly under the root, so the full path
    // is a slash followed by the file name. The extension comes out in lower case although the
    // source is .JPG.
    config.folderTemplate.pattern.clear();
    config.fileTemplate.pattern = QStringLiteral("{original_name}");
    wizard.state.setConfig(config);
    EXPECT_EQ(view.shownPreview().folder, "");
    EXPECT_TRUE(view.shownPreview().file.endsWith(".jpg"));
    EXPECT_EQ(view.shownPreview().fullPath, "/" + view.shownPreview().file);
    // The view must show exactly what the static function computes for the same configuration and
    // file, so other tests can rely on that function alone.
    EXPECT_EQ(view.shownPreview(), CustomTemplateView::livePreview(config, file));

    // An empty scan shows no preview.
    wizard.scanned(source, buildScanResult(source, {}, {}, {}, {}, {}));
    EXPECT_EQ(view.previewBox(), nullptr);
}

} // namespace
} // namespace orvanta
