// Renders the results screen, find duplicates and the comparison settings sheet into PNG files
// under <build>/ui-gallery/ for visual review.
#include "comparison/comparison_engine.h"
#include "state/app_state.h"
#include "state/cleanup_summary.h"
#include "state/state_fakes.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/photo_builder.h"
#include "support/real_photos.h"
#include "support/screen_backdrop.h"
#include "support/widget_events.h"
#include "ui/browse/thumbnail_requester.h"
#include "ui/browse/thumbnail_source.h"
#include "ui/kit/theme.h"
#include "ui/review/compare_settings_sheet.h"
#include "ui/review/find_duplicates_view.h"
#include "ui/review/group_card_list.h"
#include "ui/review/group_card_widget.h"
#include "ui/review/results_container_view.h"
#include "ui/review/review_window_sizes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QTemporaryDir>

namespace orvanta {
namespace {

using test::Backdrop;

// Small real photographs, one per picture of the fixture set, decoded once.
QList<QImage> samplePictures()
{
    // Gives at most eight pictures, and an empty list where there are no photographs. Callers have
    // to cope with that.
    QList<QImage> pictures;
    for (const QString& path : test::realPhotographs()) {
        QImageReader reader(path);
        // Turns the picture upright as its metadata says. The box below is square, so the limit of
        // 320 holds whether or not the picture is turned.
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Scaling is set before reading, so the reader delivers the small picture directly: 4000 x
        // 3000 becomes 320 x 240. If the size can't be told in advance, the picture is read at
        // full size.
        if (size.isValid())
            reader.setScaledSize(size.scaled(320, 320, Qt::KeepAspectRatio));
        // A file that can't be read is skipped and does not count towards the eight.
        if (QImage image = reader.read(); !image.isNull())
            pictures.append(image);
        if (pictures.size() == 8)
            break;
    }
    return pictures;
}

// Thirty groups of shots; with `folder`, each photo is a real small JPEG there, the shots of one
// group being one picture in slightly different crops, as a burst would give.
void loadRealisticGroups(AppState& state, const QString& folder = {})
{
    // Without a folder there is nowhere to write, so no pictures are decoded and the photos have
    // no files.
    const QList<QImage> pictures = folder.isEmpty() ? QList<QImage>() : samplePictures();
    PhotoList photos;
    GroupList groups;
    const QStringList cameras = {"IMG_", "DSC_", "PXL_2024"};
    for (int g = 0; g < 30; ++g) {
        PhotoList members;
        // Gives two to six photos in a fixed but uneven pattern: groups 0 to 4 get 2, 4, 6, 3 and
        // 5.
        const int size = 2 + (g * 7) % 5;
        for (int m = 0; m < size; ++m) {
            const QString id = QStringLiteral("p%1-%2").arg(g).arg(m);
            // Group 1, photo 2 becomes DSC_4112.jpg. Groups have fewer than ten photos, so no two
            // names are alike and no file overwrites another.
            const QString name =
                cameras.at(g % 3) + QString::number(4100 + g * 10 + m) + QStringLiteral(".jpg");
            QString path;
            if (!pictures.isEmpty()) {
                const QImage& picture = pictures.at(g % pictures.size());
                // Photo 0 keeps the whole picture and each further one loses a little more at
                // every edge. For photo 2 of a 320 x 240 picture that is 12, 8, 6 and 4 pixels,
                // leaving 302 x 228.
                const QRect crop = picture.rect().adjusted(m * 6, m * 4, -m * 3, -m * 2);
                path = folder + u'/' + name;
                // If the file can't be written, the photo stays in the group without a path, so no
                // thumbnail is expected for it.
                if (!test::writeJpeg(path, picture.copy(crop)))
                    path.clear();
            }
            // Size and dimensions are those of a camera photo, not of the small JPEG on disk, so
            // that the texts on screen look real.
            members.append(test::photo({.id = id,
                                        .path = path,
                                        .name = name,
                                        .size = 1'800'000 + (g * 131 + m * 977) % 4'000'000,
                                        .width = 4032,
                                        .height = 3024}));
        }
        photos.append(members);
        PhotoGroup group = test::groupOf(QStringLiteral("g%1").arg(g), members);
        // Runs from 0.86 up to 0.98 and starts again at group 13, so the cards show different
        // percentages.
        group.similarityScore = 0.86 + (g % 13) / 100.0;
        groups.append(group);
    }
    state.addPhotos(photos);
    state.setGroups(groups);
    state.modifyGroupAt(0, [](PhotoGroup& g) { g.markAllExceptBest(); });
    state.modifyGroupAt(2, [](PhotoGroup& g) { g.markAllExceptBest(); });
    // The marks above were made on the groups' copies of the photos. This carries them over to the
    // state's photo list, so it has to come after them.
    state.syncMarksFromGroups();
    // Group 1 has four photos, so p1-1 exists and one strip shows a locked photo.
    state.toggleLock(QStringLiteral("p1-1"));
    state.setActiveResultGroupID(QStringLiteral("g0"));
    state.setLastComparisonEngine(std::make_shared<ComparisonEngine>());
}

TEST(ReviewGallery, RendersTheResultsScreenFindDuplicatesAndTheSheet)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        state.setIsComparing(true);
        state.setComparisonPhase(QStringLiteral("Comparing pairs…"));
        // Matches the counts below, 1,245,300 of 2,008,516 being about 0.62, so that bar and text
        // agree in the picture.
        state.setComparisonProgress(0.62);
        state.setPhotosProcessed(1'245'300);
        state.setTotalPhotosToProcess(2'008'516);
        state.setComparisonETA(205);
        Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
        test::saveToGallery(window, QStringLiteral("results-progress"));
    }
    for (const test::WindowSize& size : test::windowSizes()) {
        // Locals are destroyed in reverse order: the window goes first, then the requester and the
        // state, and the folder with the JPEGs last.
        QTemporaryDir folder;
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        loadRealisticGroups(state, folder.path());
        ThumbnailRequester requester(MediaThumbnailSource::gridTiles());
        Backdrop window(new ResultsContainerView(state, &requester), Screen::results);
        window.resize(test::screenArea(size.window));
        window.show();
        // The strips in view show their photos' thumbnails before the picture is taken.
        const auto stripsLoaded = [&] {
            // No list or no cards yet counts as not loaded. Otherwise the loops would find nothing
            // missing and the picture would be taken too early.
            auto* list = window.findChild<GroupCardList*>();
            if (!list || list->visibleCards().isEmpty())
                return false;
            for (GroupCardWidget* card : list->visibleCards())
                for (const PhotoItem& item : card->group().photos)
                    if (item.fileURL && requester.image(item.id).isNull())
                        return false;
            return true;
        };
        // Without real photographs no files were written and there is nothing to wait for. A
        // failed wait is reported, but the picture is still saved.
        if (!test::realPhotographs().isEmpty()) {
            EXPECT_TRUE(test::waitUntil(stripsLoaded)) << "the thumbnails did not load";
        }
        test::saveToGallery(window, QStringLiteral("results-all-in-one") + size.suffix);
        // A title that is cut off at this window size fails the test by name, so not everything is
        // left to the eye.
        EXPECT_EQ(test::clippedTitles(window), QStringList()) << size.suffix.toStdString();
    }
    // A smart-cleanup review of six categories: the view-mode picker moves to a second line
    // where the first cannot hold it whole.
    for (const test::WindowSize& size : test::windowSizes()) {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        // No folder is given, so the photos have no files and the view can do without a thumbnail
        // requester.
        loadRealisticGroups(state);
        CleanupSummary summary;
        // Every category gets the same made-up count and size. With fewer than two, the frame
        // would show a plain label for the category instead.
        for (CleanupCategory category : allCases<CleanupCategory>())
            summary.categories.append({category, 3, 3'000'000, {}});
        state.setCleanupSummary(summary);
        state.setSmartCleanupReviewCategory(SmartCleanupReviewCategory::duplicates);
        state.setResultViewMode(ResultViewMode::oneByOne);
        state.setIsReviewingSmartCleanup(true);
        Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
        window.resize(test::screenArea(size.window));
        window.show();
        // Lets the layout settle after the resize, as there are no thumbnails to wait for here.
        QApplication::processEvents();
        test::saveToGallery(window, QStringLiteral("results-review-categories") + size.suffix);
        EXPECT_EQ(test::clippedTitles(window), QStringList()) << size.suffix.toStdString();
    }
    {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        Backdrop window(new ResultsContainerView(state, nullptr), Screen::results);
        test::saveToGallery(window, QStringLiteral("results-empty"));
    }
    {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        // Photos but no groups: the screen is shown as it is before any comparison has run.
        state.addPhotos(test::photos({"a", "b", "c"}));
        Backdrop window(new FindDuplicatesView(state, rgb(0.95, 0.40, 0.55)), Screen::duplicates);
        test::saveToGallery(window, QStringLiteral("find-duplicates"));
    }
    for (ComparisonMode mode : {ComparisonMode::duplicateFiles, ComparisonMode::similarPhotos,
                                ComparisonMode::seriesOfShots}) {
        AppState state{std::make_shared<test::FakeMountTable>(), nullptr};
        ComparisonSettings settings = state.comparisonSettings();
        settings.mode = mode;
        state.setComparisonSettings(settings);
        // The sheet gets a callback that does nothing, as it is only drawn here and never used.
        CompareSettingsSheet sheet(state, [] {});
        test::saveToGallery(sheet, QStringLiteral("compare-settings-") + toRaw(mode));
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace orvanta
