// Renders the one-by-one, face-to-face and swipe reviews over camera twins (the same scene from
// two cameras, with other ISO, date and file size) into PNG files under <build>/ui-gallery/.
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/photo_builder.h"
#include "support/real_photos.h"
#include "support/screen_backdrop.h"
#include "support/widget_events.h"
#include "ui/kit/theme.h"
#include "ui/review/face_to_face_view.h"
#include "ui/review/one_by_one_view.h"
#include "ui/review/results_container_view.h"
#include "ui/review/review_window_sizes.h"
#include "ui/review/swipe_mode_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimeZone>

namespace orvanta {
namespace {

// Four groups of twins written as JPEG files with EXIF; the first of each group is the best.
void loadTwins(AppState& state, const QString& folder)
{
    // Groups beyond the end of this list use a generated pattern instead, so all four groups exist
    // even when no real photographs are found.
    const QStringList pictures = test::realPhotographs();
    PhotoList photos;
    GroupList groups;
    for (int g = 0; g < 4; ++g) {
        const QImage scene = pictures.size() > g ? test::loadRealPicture(pictures.at(g), 1600)
                                                 : test::patternImage(1600, 1200, g);
        PhotoList members;
        for (int twin = 0; twin < 2; ++twin) {
            // Both twins start from the same call, and only model, ISO and date are replaced
            // below. The comparison then has a few fields that differ, while the others have the
            // same source.
            test::ExifFields exif = test::cameraExif();
            exif.model = twin == 0 ? QStringLiteral("iPhone 12 Pro") : QStringLiteral("iPhone 15");
            exif.isoSpeedRatings = {twin == 0 ? 100 : 400};
            exif.dateTimeOriginal = twin == 0 ? QStringLiteral("2023:07:14 18:30:05")
                                              : QStringLiteral("2023:07:15 09:12:40");
            // The number is unique across groups and twins: group 2, twin 1 gives 4100 + 4 + 1, so
            // IMG_4105.JPG. Two equal names would overwrite each other in the shared folder.
            const QString name = QStringLiteral("IMG_%1.JPG").arg(4100 + g * 2 + twin);
            const QString path = folder + u'/' + name;
            // The second twin is scaled down with its proportions kept, so a 1600 × 1200 pattern
            // becomes 1200 × 900 and the pair also differs in dimensions.
            const QImage image =
                twin == 0 ? scene : scene.scaledToWidth(1200, Qt::SmoothTransformation);
            // Quality 92 against 75, on top of the smaller picture, is what sets the two file
            // sizes apart.
            EXPECT_TRUE(test::writeJpeg(path, image, exif, twin == 0 ? 92 : 75));
            PhotoItem item = test::filePhoto(QStringLiteral("p%1-%2").arg(g).arg(twin), path);
            // The size is taken from the image as written, after scaling, so the record agrees
            // with the file on disk.
            item.pixelWidth = image.width();
            item.pixelHeight = image.height();
            item.mediaType = PhotoItem::MediaType::image;
            item.creationDate = QDateTime(QDate(2023, 7, 14 + twin), QTime(18, 30), Qt::UTC);
            item.blurScore = twin == 0 ? 82 : 64;
            members.append(item);
        }
        photos.append(members);
        PhotoGroup group = test::groupOf(QStringLiteral("g%1").arg(g), members);
        // The scores fall by 0.02 per group, from 0.93 for the first to 0.87 for the fourth.
        group.similarityScore = 0.93 - g * 0.02;
        group.bestPhotoID = members.first().id;
        groups.append(group);
    }
    state.addPhotos(photos);
    state.setGroups(groups);
    // This comes after both lists are set, so that the photo is there to be marked. It is the
    // second twin of the first group, not its best photo.
    state.toggleMark(QStringLiteral("p0-1"));
}

// Each mode at the screen size of a 1280 × 900 and a 1100 × 700 window, with every title whole.
TEST(ReviewModesGallery, RendersEachModeOverCameraTwins)
{
    // Dates and numbers follow the default locale, so it is fixed here to keep the pictures the
    // same on differently configured machines.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const test::WindowSize& size : test::windowSizes()) {
        const QSize area = test::screenArea(size.window);
        {
            // Each mode gets its own state, so marks, locks and keeps from one block do not show
            // up in the pictures of the next. The state is declared before the window and
            // therefore outlives the views built on it.
            AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
            loadTwins(state, folder.path());
            // The mode is chosen before the container is built, so that the search for the view
            // below finds the one for this mode.
            state.setResultViewMode(ResultViewMode::oneByOne);
            test::Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
            window.resize(area);
            window.show();
            auto* view = window.findChild<OneByOneView*>();
            ASSERT_NE(view, nullptr);
            // Moves from p0-0 to p0-1, the photo that loadTwins() marked, so the picture shows a
            // marked photo.
            view->nextPhoto();
            // The preview arrives after the window is shown; saving earlier could record the view
            // without its picture.
            ASSERT_TRUE(test::waitUntil([&] { return view->isPreviewReady(); }));
            test::saveToGallery(window, QStringLiteral("review-one-by-one") + size.suffix);
            // Comparing with an empty list, rather than checking a flag, makes a failure print the
            // cut titles themselves, followed by the window size's suffix.
            EXPECT_EQ(test::clippedTitles(window), QStringList()) << size.suffix.toStdString();
            // A locked photo says why Mark does nothing.
            view->toggleLockOfCurrentPhoto();
            // Locking has just cleared the mark set by loadTwins(), so this call tries to mark a
            // locked photo and brings up the notice that the next picture records.
            view->toggleMarkOfCurrentPhoto();
            test::saveToGallery(window, QStringLiteral("review-one-by-one-locked") + size.suffix);
        }
        {
            AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
            loadTwins(state, folder.path());
            state.setResultViewMode(ResultViewMode::faceToFace);
            test::Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
            window.resize(area);
            window.show();
            auto* view = window.findChild<FaceToFaceView*>();
            ASSERT_NE(view, nullptr);
            // The details are opened before the wait and the save, so the picture and the title
            // check both cover the expanded layout.
            view->toggleExpandedInfo();
            using Side = FaceToFaceView::Side;
            // The two sides become ready separately, so both are awaited.
            ASSERT_TRUE(test::waitUntil([&] {
                return view->isPreviewReady(Side::left) && view->isPreviewReady(Side::right);
            }));
            test::saveToGallery(window, QStringLiteral("review-face-to-face") + size.suffix);
            EXPECT_EQ(test::clippedTitles(window), QStringList()) << size.suffix.toStdString();
        }
        {
            AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
            loadTwins(state, folder.path());
            state.setResultViewMode(ResultViewMode::swipe);
            test::Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
            window.resize(area);
            window.show();
            auto* view = window.findChild<SwipeModeView*>();
            ASSERT_NE(view, nullptr);
            view->skip();
            // The index changes only once the skipped card has left. It is awaited before the
            // image, because the image check alone could still be answered by the outgoing card.
            ASSERT_TRUE(test::waitUntil([&] { return view->flatIndex() == 1; }));
            ASSERT_TRUE(test::waitUntil([&] { return view->hasCardImage(); }));
            // Keeps p0-1, which also clears its mark. With two cards per group, index 2 is then
            // p1-0, the first card of the second group.
            view->keep();
            ASSERT_TRUE(test::waitUntil([&] { return view->flatIndex() == 2; }));
            ASSERT_TRUE(test::waitUntil([&] { return view->hasCardImage(); }));
            test::saveToGallery(window, QStringLiteral("review-swipe") + size.suffix);
            EXPECT_EQ(test::clippedTitles(window), QStringList()) << size.suffix.toStdString();
            view->toggleInfo();
            test::saveToGallery(window, QStringLiteral("review-swipe-info") + size.suffix);
        }
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::c());
}

// Twins compared left against right: each picture says which list it comes from.
TEST(ReviewModesGallery, RendersALeftAgainstRightReview)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
    loadTwins(state, folder.path());
    PhotoList left;
    PhotoList right;
    // The side is written into the groups' own photos first and each photo is copied into its list
    // afterwards, so the copies carry the side too. Four groups of two give four photos on each
    // side.
    state.modifyGroups([&](GroupList& groups) {
        for (PhotoGroup& group : groups)
            for (qsizetype p = 0; p < group.photos.size(); ++p) {
                PhotoItem& photo = group.photos[p];
                photo.sourceSide =
                    p == 0 ? PhotoItem::SourceSide::left : PhotoItem::SourceSide::right;
                (p == 0 ? left : right).append(photo);
            }
    });
    state.setLeftPhotos(left);
    state.setRightPhotos(right);
    // All three modes share one state here, since nothing in the loop marks or locks a photo. Only
    // the window is built anew.
    for (ResultViewMode mode :
         {ResultViewMode::oneByOne, ResultViewMode::faceToFace, ResultViewMode::swipe}) {
        state.setResultViewMode(mode);
        test::Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
        window.resize(test::screenArea(QSize(1280, 900)));
        window.show();
        QApplication::processEvents();
        // One condition serves the three modes by asking the first view it finds. A missing swipe
        // view counts as not ready, so the wait goes on instead of using a null pointer.
        ASSERT_TRUE(test::waitUntil([&] {
            if (auto* view = window.findChild<OneByOneView*>())
                return view->isPreviewReady();
            if (auto* view = window.findChild<FaceToFaceView*>())
                return view->isPreviewReady(FaceToFaceView::Side::right);
            auto* view = window.findChild<SwipeModeView*>();
            return view && view->hasCardImage();
        }));
        test::saveToGallery(window, QStringLiteral("review-sides-") + toRaw(mode));
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace orvanta
