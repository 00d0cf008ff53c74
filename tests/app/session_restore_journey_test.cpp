// The whole application over a real folder: a similar-photos run is reviewed, the app quits and
// starts again, the saved library is restored from the launch prompt, and the Results screen
// shows the groups as they were left.
#include "app/orvanta_app.h"
#include "common/user_defaults.h"
#include "state/app_state.h"
#include "support/file_tree.h"
#include "support/fixtures.h"
#include "support/widget_events.h"
#include "ui/kit/animations.h"
#include "ui/kit/empty_state_view.h"
#include "ui/kit/widget_dialog_service.h"
#include "ui/review/group_card_widget.h"
#include "ui/shell/app_menu_bar.h"
#include "ui/shell/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace orvanta {
namespace {

// What a group looks like to the user: its photos by name, which is best, which are marked.
struct SeenGroup {
    QStringList names;
    QString best;
    QStringList marked;
    friend bool operator==(const SeenGroup&, const SeenGroup&) = default;
};

QList<SeenGroup> seenGroups(const AppState& state)
{
    QList<SeenGroup> seen;
    for (const PhotoGroup& group : state.groups()) {
        SeenGroup g;
        for (const PhotoItem& photo : group.photos) {
            g.names.append(photo.fileName);
            if (group.bestPhotoID == photo.id)
                g.best = photo.fileName;
            if (photo.isMarked)
                g.marked.append(photo.fileName);
        }
        seen.append(g);
    }
    return seen;
}

// The summary lines of the group cards the Results screen shows, one a line.
QString cardTexts(MainWindow& window)
{
    QStringList texts;
    for (GroupCardWidget* card : window.findChildren<GroupCardWidget*>())
        if (card->isVisible())
            texts.append(card->photoCountText() + " | " + card->similarityText() + " | " +
                         card->markedStatusText());
    texts.sort();
    return texts.join(u'\n');
}

bool showsNoResults(MainWindow& window)
{
    for (EmptyStateView* empty : window.findChildren<EmptyStateView*>())
        if (empty->isVisible())
            for (QLabel* label : empty->findChildren<QLabel*>())
                if (label->text() == "No Results")
                    return true;
    return false;
}

template <class W>
W* visibleChild(QWidget& root)
{
    W* found = nullptr;
    test::waitUntil([&] {
        for (W* w : root.findChildren<W*>())
            if (w->isVisible())
                found = w;
        return found != nullptr;
    });
    return found;
}

QAbstractButton* buttonNamed(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

TEST(SessionRestoreJourney, AReviewedSimilarRunComesBackAfterQuittingAndRelaunching)
{
    Animations::setSpeedFactor(0);
    UserDefaults::setValue(QStringLiteral("hasLaunchedBefore"), true);
    // Three scenes, each shot twice: the second a smaller, more compressed copy.
    test::FileTree tree;
    const QString folder = tree.folder("Holiday");
    for (int k = 0; k < 3; ++k) {
        const QImage scene = test::patternImage(640, 480, 11 * k + 3);
        ASSERT_TRUE(
            test::writeJpeg(folder + QStringLiteral("/scene %1.jpg").arg(k), scene, {}, 92));
        ASSERT_TRUE(test::writeJpeg(
            folder + QStringLiteral("/scene %1 copy.jpg").arg(k),
            scene.scaled(480, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), {}, 70));
    }

    QList<SeenGroup> reviewed;
    QString reviewedCards;
    {
        OrvantaApp app;
        app.show();
        // The first launch asks about the Photos library once; this review is of a folder.
        auto* access = visibleChild<QMessageBox>(app.mainWindow());
        ASSERT_NE(access, nullptr);
        ASSERT_EQ(access->text(), "Photos Library");
        test::click(buttonNamed(access, "Don't Allow"));
        AppState& state = app.appState();
        auto* menus = qobject_cast<AppMenuBar*>(app.mainWindow().menuBar());
        ASSERT_NE(menus, nullptr);

        // File › Add from Folder…, the folder chosen in the panel.
        menus->action(AppCommand::addFromFolder)->trigger();
        auto* panel = visibleChild<FolderChooserDialog>(app.mainWindow());
        ASSERT_NE(panel, nullptr);
        panel->setDirectory(tree.root());
        panel->selectFile("Holiday");
        auto* box = panel->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        test::click(box->button(QDialogButtonBox::Open));
        ASSERT_TRUE(
            test::waitUntil([&] { return state.photos().size() == 6 && !state.isScanning(); }));

        // Compare › Similar Photos, then Groups › Auto Mark.
        menus->action(AppCommand::compareSimilarPhotos)->trigger();
        ASSERT_TRUE(test::waitUntil(
            [&] { return !state.isComparing() && !state.groups().isEmpty(); }, 60'000));
        ASSERT_EQ(state.currentScreen(), Screen::results);
        ASSERT_TRUE(test::waitUntil(
            [&] { return cardTexts(app.mainWindow()).count(u'\n') + 1 == state.groups().size(); }));
        const QString unreviewed = cardTexts(app.mainWindow());
        menus->action(AppCommand::autoMark)->trigger();
        reviewed = seenGroups(state);
        ASSERT_FALSE(reviewed.first().marked.isEmpty());
        ASSERT_FALSE(reviewed.first().best.isEmpty());
        ASSERT_TRUE(test::waitUntil([&] { return cardTexts(app.mainWindow()) != unreviewed; }));
        reviewedCards = cardTexts(app.mainWindow());

        app.prepareToQuit();
    }

    OrvantaApp app;
    app.show();
    AppState& state = app.appState();
    auto* prompt = visibleChild<QMessageBox>(app.mainWindow());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "Restore your previous library?");
    EXPECT_EQ(prompt->informativeText(),
              "Your saved session contains 6 photos. Restoring it may take a little while.");
    test::click(buttonNamed(prompt, "Restore Library"));
    ASSERT_TRUE(test::waitUntil([&] { return state.photos().size() == 6; }));
    ASSERT_TRUE(test::waitUntil([&] { return !state.isRestoringSession(); }));

    // View › Results.
    qobject_cast<AppMenuBar*>(app.mainWindow().menuBar())
        ->action(AppCommand::showResults)
        ->trigger();
    ASSERT_EQ(state.currentScreen(), Screen::results);
    EXPECT_FALSE(showsNoResults(app.mainWindow()));
    EXPECT_EQ(seenGroups(state), reviewed);
    test::waitUntil([&] { return cardTexts(app.mainWindow()) == reviewedCards; });
    EXPECT_EQ(cardTexts(app.mainWindow()).toStdString(), reviewedCards.toStdString());
}

} // namespace
} // namespace orvanta
