/*
 * Tests the step that picks the source and destination folders, first its two static rules and
 * then the widget itself. isNextEnabled decides when the user may go on, and droppedFolder picks a
 * folder out of dropped URLs. The widget tests send real drag events and clicks, while folder
 * panels are answered by the fixture's scripted dialogs. Choices end up in the wizard state, and
 * the rows, labels and buttons are checked against it after each step.
 */
#include "ui/organizer/folder_picker_view.h"

#include "support/widget_events.h"
#include "ui/kit/action_button.h"
#include "ui/kit/elided_label.h"
#include "wizard_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// Returns an optional so that table rows can mix real paths with std::nullopt and compare directly
// with the state's optional folders.
std::optional<QUrl> url(const char* path)
{
    return QUrl::fromLocalFile(QString::fromLatin1(path));
}

TEST(FolderPickerTest, NextIsEnabledWithSourceAndEitherInPlaceOrDestination)
{
    struct Case {
        std::optional<QUrl> source;
        bool inPlace;
        std::optional<QUrl> destination;
        bool enabled;
    };
    // A source is required in every case, even in place. The destination matters only when not
    // organizing in place, so the second row is enabled without one.
    const Case cases[] = {
        {std::nullopt, true, url("/out"), false},
        {url("/in"), true, std::nullopt, true},
        {url("/in"), false, std::nullopt, false},
        {url("/in"), false, url("/out"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderPickerView::isNextEnabled(c.source, c.inPlace, c.destination), c.enabled);
}

TEST(FolderPickerTest, DroppedFolder)
{
    // Uses real files and folders because the choice depends on what exists on disk: a path that
    // is missing or is a plain file does not qualify.
    QTemporaryDir root;
    const QString first = root.filePath("first");
    const QString second = root.filePath("second");
    QDir().mkpath(first);
    QDir().mkpath(second);
    QFile file(root.filePath("IMG_0001.JPG"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QUrl image = QUrl::fromLocalFile(file.fileName());
    const QUrl a = QUrl::fromLocalFile(first);
    const QUrl b = QUrl::fromLocalFile(second);
    struct Case {
        const char* name;
        QList<QUrl> urls;
        std::optional<QUrl> chosen;
    };
    // The last folder wins, not the last URL: in {b, image} the trailing file is skipped and b is
    // kept.
    const Case cases[] = {
        {"image file", {image}, std::nullopt},
        {"folder", {a}, a},
        {"two folders: the last wins", {a, b}, b},
        {"folder after a file", {b, image}, b},
        {"remote URL", {QUrl("https://example.com/photos/")}, std::nullopt},
        {"missing path", {QUrl::fromLocalFile(root.filePath("gone"))}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FolderPickerView::droppedFolder(c.urls), c.chosen);
    }

    // A real drop on the zone: accepted even when nothing qualifies; a folder replaces the
    // source.
    test::WizardFixture wizard;
    wizard.state.setSourceFolder(a);
    FolderPickerView view(wizard.state, {}, QColor(Qt::cyan));
    view.resize(900, 700);
    view.show();
    // One view takes both drops in turn, so the ignored image must not keep the folder drop after
    // it from working.
    for (const QList<QUrl>& urls : {QList<QUrl>{image}, QList<QUrl>{b}}) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(10, 10);
        // Drag events only point to the mime data, so data has to outlive all three of them. They
        // are sent in the order Qt uses: enter turns the highlight on, and drop must turn it off
        // again.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.dropZone(), &enter);
        EXPECT_TRUE(view.isDragOver());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.dropZone(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.dropZone(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(view.isDragOver());
    }
    EXPECT_EQ(wizard.state.sourceFolder(), b);
}

TEST(FolderPickerTest, PanelsAndTheStatesTheyLeave)
{
    test::WizardFixture wizard;
    // The scripted panel answers with this list each time it is opened, so it is changed before
    // each click that should give another folder.
    wizard.dialogs.folders = {"/home/user/Pictures/Trip"};
    int nexts = 0;
    FolderPickerView view(wizard.state, {.onNext = [&] { ++nexts; }}, QColor(Qt::cyan));
    view.resize(900, 700);
    view.show();
    EXPECT_TRUE(view.chooseButton()->isVisible());
    EXPECT_FALSE(view.optionsCard()->isVisible());
    EXPECT_FALSE(view.primaryButton()->isEnabled());

    test::click(view.dropZone(), QPoint(5, 5)); // the empty zone opens the source panel
    // ASSERT protects the at(0) below, which would fail on an empty list.
    ASSERT_EQ(wizard.dialogs.folderRequests.size(), 1);
    const FolderChoiceRequest source = wizard.dialogs.folderRequests.at(0);
    EXPECT_EQ(source.message, "Select a folder of photos to organize");
    EXPECT_EQ(source.prompt, "Select");
    EXPECT_FALSE(source.allowsMultiple);
    EXPECT_FALSE(source.canChooseFiles);
    EXPECT_FALSE(source.canCreateFolders);
    EXPECT_EQ(wizard.state.sourceFolder(), url("/home/user/Pictures/Trip"));
    EXPECT_EQ(view.sourcePathLabel()->text(), "/home/user/Pictures/Trip");
    EXPECT_TRUE(view.sourceRow()->isVisible());
    EXPECT_TRUE(view.destinationPlaceholder()->isVisible());
    // A source alone is not enough while in place is off and no destination is set.
    EXPECT_FALSE(view.primaryButton()->isEnabled());

    // Once a source is set, a stray click on the zone must not open another panel; the request
    // count stays at 1.
    test::click(view.dropZone(), QPoint(5, 5)); // with a source the zone does nothing
    EXPECT_EQ(wizard.dialogs.folderRequests.size(), 1);

    wizard.dialogs.folders = {"/media/disk/Sorted"};
    test::click(view.browseButton());
    ASSERT_EQ(wizard.dialogs.folderRequests.size(), 2);
    EXPECT_EQ(wizard.dialogs.folderRequests.at(1).message,
              "Choose the output folder for organized photos");
    // Only the destination panel may create folders, since a source has to exist already with
    // photos in it.
    EXPECT_TRUE(wizard.dialogs.folderRequests.at(1).canCreateFolders);
    EXPECT_EQ(wizard.state.destinationFolder(), url("/media/disk/Sorted"));
    // Guards against the destination panel writing its answer into the source.
    EXPECT_EQ(wizard.state.sourceFolder(), url("/home/user/Pictures/Trip"));
    EXPECT_TRUE(view.primaryButton()->isEnabled());

    // In place hides the destination and keeps it for later.
    view.inPlaceSwitch()->click();
    EXPECT_TRUE(wizard.state.organizeInPlace());
    EXPECT_FALSE(view.destinationRow()->isVisible());
    // Switching back must bring the earlier destination out again without another panel.
    view.inPlaceSwitch()->click();
    EXPECT_EQ(view.destinationPathLabel()->text(), "/media/disk/Sorted");

    // A cancelled panel changes nothing.
    wizard.dialogs.folders = {};
    test::click(view.changeButton());
    EXPECT_EQ(wizard.state.sourceFolder(), url("/home/user/Pictures/Trip"));

    // A disabled button would ignore the click, so the count of 1 also shows that source and
    // destination survived the cancelled panel.
    test::click(view.primaryButton());
    EXPECT_EQ(nexts, 1);
}

TEST(FolderPickerTest, InPlacePopoverShowsBoldMarkdown)
{
    test::WizardFixture wizard;
    wizard.state.setSourceFolder(url("/photos"));
    FolderPickerView view(wizard.state, {}, QColor(Qt::cyan));
    view.resize(900, 700);
    view.show();
    view.infoButton()->click();
    ASSERT_TRUE(view.showInPlaceInfo());
    auto* text = view.popover()->findChild<QLabel*>("inPlaceText");
    ASSERT_NE(text, nullptr);
    // The label must be set to Markdown for the double asterisks to appear as bold. text() returns
    // the raw source, so they are still present in the string checked next.
    EXPECT_EQ(text->textFormat(), Qt::MarkdownText);
    EXPECT_TRUE(text->text().contains("**within the same source folder**"));
    // The same button closes the popover again, so it acts as a toggle.
    view.infoButton()->click();
    EXPECT_FALSE(view.showInPlaceInfo());
}

} // namespace
} // namespace orvanta
