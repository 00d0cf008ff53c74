// Smart Cleanup and the screens that find one kind of photo: blurry photos, screenshots and
// Live Photos.

#include "state/app_state.h"
#include "support/clipped_texts.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/cleanup/live_photo_list.h"
#include "ui/cleanup/live_photo_player_view.h"
#include "ui/cleanup/smart_cleanup_cards.h"
#include "ui/shell/main_window.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

class CleanupJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        collection = test::writePhotoCollection(folder.path() + "/Photos");
        ASSERT_TRUE(journey.importFolders({collection.root}));
    }

    bool isMarked(const QString& path) const
    {
        const PhotoItem* item = journey.state().photoWithID(journey.photoID(path));
        return item && item->isMarked;
    }

    bool analyse()
    {
        if (!journey.openScreen(Screen::smartCleanup) || !journey.click("Start Analysis"))
            return false;
        return journey.waitForShown("Clean All Recommended");
    }

    QTemporaryDir folder;
    test::PhotoCollection collection;
    Journey journey;
};

TEST_F(CleanupJourney, SmartCleanupOpensTheReviewOfEveryCategoryItFound)
{
    ASSERT_TRUE(analyse());
    // No analysis lists Live Photos, and the collection's video is far from large; the results
    // screen still shows those categories through their own screens, so the summary is given
    // them.
    ASSERT_FALSE(collection.video.isEmpty()) << "ffmpeg is needed for the video";
    CleanupSummary summary = *journey.state().cleanupSummary();
    for (const auto& [category, path] :
         {std::pair{CleanupCategory::livePhotos, collection.liveStill},
          std::pair{CleanupCategory::largeVideos, collection.video}}) {
        const PhotoItem* item = journey.state().photoWithID(journey.photoID(path));
        ASSERT_NE(item, nullptr) << path.toStdString() << " is not listed";
        summary.categories.append({category, 1, item->fileSize, {*item}});
    }
    summary.livePhotoCount = summary.largeVideoCount = 1;
    journey.state().setCleanupSummary(summary);
    journey.settle();

    QStringList categories;
    for (auto* card : journey.findAll("categoryCard"))
        categories.append(qobject_cast<CleanupCategoryCard*>(card)->text());
    // What the collection holds: copies, similar shots, a blurred photo and a screenshot; and
    // the two categories given.
    for (const char* expected : {"Duplicates", "Similar Photos", "Blurry Photos", "Screenshots",
                                 "Live Photos", "Large Videos"})
        EXPECT_TRUE(categories.contains(expected)) << categories.join(", ").toStdString();

    // The screen each category is reviewed on, inside the results; groups for the rest.
    const auto shownPage = [&]() -> QString {
        QWidget* results = journey.screenWidget();
        for (const char* page :
             {"BlurryPhotosView", "ScreenshotCleanupView", "LivePhotoView", "VideoCompressionView",
              "AllInOneView", "OneByOneView", "FaceToFaceView", "SwipeModeView"})
            for (QWidget* widget : results->findChildren<QWidget*>())
                if (widget->isVisible() && widget->inherits(QByteArray("orvanta::") + page))
                    return QString::fromLatin1(page);
        return {};
    };
    const QHash<QString, QString> expectedPage = {
        {"Blurry Photos", "BlurryPhotosView"}, {"Screenshots", "ScreenshotCleanupView"},
        {"Live Photos", "LivePhotoView"},      {"Large Videos", "VideoCompressionView"},
        {"Duplicates", "AllInOneView"},        {"Similar Photos", "AllInOneView"}};
    for (const QString& category : categories) {
        SCOPED_TRACE(category.toStdString());
        ASSERT_TRUE(journey.click(category));
        ASSERT_TRUE(journey.waitForScreen(Screen::results));
        EXPECT_TRUE(
            journey.waitFor([&] { return shownPage() == expectedPage.value(category); }, 5000))
            << "shows " << shownPage().toStdString();
        for (const QString& text : journey.visibleTexts())
            EXPECT_FALSE(text.contains("not available")) << text.toStdString();
        EXPECT_TRUE(journey.openWindows().isEmpty());
        ASSERT_TRUE(journey.click("Back"));
        ASSERT_TRUE(journey.waitForScreen(Screen::smartCleanup));
    }
}

// Clean All marks what each category recommends. Marks are collected from the comparison's
// groups first and from the photo list only when no group photo is marked, so the Trash takes
// the marked copy first and the blurred photo and the screenshot at the next press.
TEST_F(CleanupJourney, SmartCleanupCleanAllMarksTheRecommendedAndTheTrashTakesThemAll)
{
    ASSERT_TRUE(analyse());
    ASSERT_TRUE(journey.click("Clean All Recommended"));
    ASSERT_TRUE(journey.answer("Mark for Cleanup"));
    ASSERT_TRUE(journey.waitFor([&] { return journey.state().markedCount() > 0; }));
    // One of the exact copies is recommended, never both; and the blurred photo and the
    // screenshot.
    EXPECT_EQ(isMarked(collection.original) + isMarked(collection.exactCopy), 1);
    EXPECT_TRUE(isMarked(collection.blurred));
    EXPECT_TRUE(isMarked(collection.screenshot));

    for (int press = 0; press < 2 && journey.state().markedCount() > 0; ++press) {
        ASSERT_TRUE(journey.clickToolbar("Trash Marked"));
        ASSERT_TRUE(journey.answer("Move to Trash"));
        ASSERT_TRUE(journey.waitUntilIdle());
    }
    EXPECT_TRUE(journey.waitFor([&] { return journey.state().markedCount() == 0; }));
    const QStringList trashed = test::trashedNames();
    for (const QString& file : {collection.blurred, collection.screenshot})
        EXPECT_TRUE(trashed.contains(QFileInfo(file).fileName()))
            << trashed.join(", ").toStdString();
    EXPECT_EQ(QFileInfo::exists(collection.original) + QFileInfo::exists(collection.exactCopy), 1);
    for (const QString& name : trashed)
        EXPECT_FALSE(QFileInfo::exists(test::trashedOriginalPath(name))) << name.toStdString();
    for (const PhotoItem& photo : journey.state().photos())
        EXPECT_FALSE(photo.isMarked) << photo.fileName.toStdString();
}

TEST_F(CleanupJourney, ScreenshotsFindsTheScreenshotAndMarksIt)
{
    ASSERT_TRUE(journey.openScreen(Screen::screenshots));
    // Screenshots known by their names at import show at once; otherwise a scan finds them.
    if (journey.shows("Scan for Screenshots")) {
        ASSERT_TRUE(journey.click("Scan for Screenshots"));
    }
    ASSERT_TRUE(journey.waitForShown("Mark All Screenshots"));
    ASSERT_TRUE(journey.click("Mark All Screenshots"));
    ASSERT_TRUE(journey.answer("Mark 1 Screenshot"));
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(collection.screenshot); }));
    EXPECT_EQ(journey.state().markedCount(), 1);
}

TEST_F(CleanupJourney, LivePhotosFindsThePairAndPlaysItsMovie)
{
    ASSERT_FALSE(collection.liveMovie.isEmpty()) << "ffmpeg is needed for the movie";
    ASSERT_TRUE(journey.openScreen(Screen::livePhotos));
    if (journey.shows("Scan for Live Photos")) {
        ASSERT_TRUE(journey.click("Scan for Live Photos"));
    }
    auto* list = static_cast<LivePhotoList*>(nullptr);
    ASSERT_TRUE(journey.waitFor([&] {
        list = journey.findVisible<LivePhotoList>();
        return list && list->model()->rowCount() == 1;
    }));
    const QRect row = list->visualRect(list->model()->index(0, 0));
    ASSERT_TRUE(journey.clickAt(list->viewport(), row.center()));
    auto* player = static_cast<LivePhotoPlayerView*>(nullptr);
    ASSERT_TRUE(journey.waitFor([&] {
        player = journey.findVisible<LivePhotoPlayerView>();
        return player != nullptr;
    })) << journey.visibleTexts().join(" | ").toStdString();
    ASSERT_TRUE(journey.clickAt(player, player->rect().center()));
    auto* media = player->findChild<QMediaPlayer*>();
    ASSERT_TRUE(media);
    EXPECT_TRUE(journey.waitFor([&] {
        return media->playbackState() == QMediaPlayer::PlayingState || media->position() > 0;
    }));
    EXPECT_EQ(media->error(), QMediaPlayer::NoError) << media->errorString().toStdString();
}

// Every text of the cleanup and compression screens is shown whole, at the window's usual size
// and at a small one: no title cut with an ellipsis, no button narrower than its words.
TEST_F(CleanupJourney, TheCleanupAndCompressionScreensShowEveryTextWhole)
{
    ASSERT_TRUE(analyse());
    for (const QSize size : {QSize(1280, 900), QSize(1100, 700)}) {
        journey.window().resize(size);
        for (const Screen screen :
             {Screen::smartCleanup, Screen::blurry, Screen::screenshots, Screen::livePhotos,
              Screen::photoCompression, Screen::videoCompression}) {
            ASSERT_TRUE(journey.openScreen(screen));
            journey.settle();
            EXPECT_EQ(test::clippedTexts(journey.screenWidget()), QStringList())
                << int(screen) << " at " << size.width() << "×" << size.height();
        }
    }
}

} // namespace
} // namespace orvanta
