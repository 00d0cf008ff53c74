// A reviewed similar-photos run survives quitting: after a relaunch the saved library is
// restored from the launch prompt and Results shows the groups as they were left.

#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/review/group_card_widget.h"
#include "ui/shell/main_window.h"

#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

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

// The summary lines of the group cards Results shows, one a line.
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

TEST(SessionRestoreJourney, SimilarRunMarksQuitRelaunchRestoreAndResultsShowsTheGroups)
{
    QTemporaryDir folder;
    const test::PhotoCollection photos = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;

    ASSERT_TRUE(journey.importFolders({photos.root}));
    const qsizetype listed = journey.state().photos().size();
    ASSERT_TRUE(journey.compare("Similar Photos"));
    ASSERT_FALSE(journey.state().groups().isEmpty());
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    ASSERT_TRUE(journey.waitFor([&] {
        return cardTexts(journey.window()).count(u'\n') + 1 == journey.state().groups().size();
    }));
    const QString unreviewed = cardTexts(journey.window());

    // Auto Mark keeps the best photo of each group and marks the others, in the groups.
    ASSERT_TRUE(journey.clickToolbar("Auto Mark"));
    ASSERT_TRUE(journey.waitFor([&] { return cardTexts(journey.window()) != unreviewed; }));
    const QList<SeenGroup> reviewed = seenGroups(journey.state());
    const QString reviewedCards = cardTexts(journey.window());
    const qsizetype marked = journey.state().markedCount();
    ASSERT_GT(marked, 0);
    ASSERT_FALSE(reviewed.first().best.isEmpty());

    journey.relaunch();
    ASSERT_NE(journey.waitForQuestion(), nullptr);
    const QString prompt = journey.questionText();
    EXPECT_TRUE(prompt.contains("Restore your previous library?")) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(
        QStringLiteral("Your saved session contains %1 photos.").arg(QLocale().toString(listed))))
        << prompt.toStdString();
    ASSERT_TRUE(journey.answer("Restore Library"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().photos().size() == listed; }));
    ASSERT_TRUE(journey.waitUntilIdle());

    ASSERT_TRUE(journey.menu("View", "Results"));
    ASSERT_TRUE(journey.waitForScreen(Screen::results));
    EXPECT_FALSE(journey.shows("No Results"));
    EXPECT_EQ(seenGroups(journey.state()), reviewed);
    EXPECT_EQ(journey.state().markedCount(), marked);
    journey.waitFor([&] { return cardTexts(journey.window()) == reviewedCards; });
    EXPECT_EQ(cardTexts(journey.window()).toStdString(), reviewedCards.toStdString());
}

} // namespace
} // namespace orvanta
