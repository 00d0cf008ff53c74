// Renders the Live Photo screen into PNG files under <build>/ui-gallery/ for visual review.
#include "ui/cleanup/live_photo_list.h"
#include "ui/cleanup/live_photo_view.h"

#include "sources/photo_item_from_asset.h"
#include "support/fixtures.h"
#include "support/gallery.h"
#include "support/photo_library_fixture.h"
#include "support/widget_events.h"
#include "ui/cleanup/cleanup_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(LivePhotoGallery, PromptScanningResultsAndBothPreviews)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QList<QImage> pictures = test::galleryPictures(12, 900);
    ASSERT_FALSE(pictures.isEmpty());

    // A library of Live Photos: stills with their movies beside them.
    test::PhotoLibraryFolder folder;
    folder.authorize();
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("2024/IMG_%1").arg(6200 + i);
        test::StillFields still;
        still.size = pictures[i % pictures.size()].size();
        EXPECT_TRUE(test::writeJpeg(folder.path(name + ".JPG"), pictures[i % pictures.size()]));
        test::VideoFields clip;
        clip.width = 320;
        clip.height = 240;
        clip.seconds = 1.5;
        if (!test::writeVideo(folder.path(name + ".MOV"), clip))
            folder.bytes(name + ".MOV", QByteArray(1'800'000 + i * 90'000, 'm'));
    }
    const auto library = folder.open();
    QList<PhotoItem> photos;
    for (const PhotoAsset& asset :
         library->fetchAssets(PhotoAssetMediaType::image, PhotoFetchOptions{})) {
        PhotoItem item = photoItemFromAsset(asset);
        item.mediaType = PhotoItem::MediaType::image; // as before a scan
        item.mediaSubtype = PhotoItem::MediaSubtype::none;
        photos.append(item);
    }
    ASSERT_EQ(photos.size(), 8);
    // Files: a few Live Photo stills among ordinary photos.
    const QString files = QDir::homePath() + "/Trip";
    QDir().mkpath(files);
    auto state = test::freshState();
    test::TestThumbnailEnvironment thumbnails;
    for (int i = 0; i < 30; ++i) {
        const QString path = files + QStringLiteral("/DSC_%1.jpg").arg(100 + i);
        const QImage& picture = pictures[(i + 3) % pictures.size()];
        EXPECT_TRUE(test::writeJpeg(path, picture.scaled(picture.size() / 2)));
        if (i % 6 == 0) {
            // A movie half where this machine can write one; the stills are shown either way.
            (void)test::writeVideo(files + QStringLiteral("/DSC_%1.mov").arg(100 + i), {});
        }
        PhotoItem item;
        item.id = QStringLiteral("file-%1").arg(i);
        item.fileURL = QUrl::fromLocalFile(path);
        item.fileName = QFileInfo(path).fileName();
        item.fileSize = QFileInfo(path).size();
        item.mediaType = PhotoItem::MediaType::image;
        item.creationDate = QDateTime(QDate(2024, 7, 2), QTime(10, i), Qt::UTC);
        photos.append(item);
    }
    for (const PhotoItem& item : photos)
        thumbnails.source->set(item.id, pictures[qHash(item.id) % pictures.size()].scaled(
                                            160, 160, Qt::KeepAspectRatio));
    state->setPhotos(photos);

    auto* view = new LivePhotoView(*state, {thumbnails.source, thumbnails.environment(), library});
    test::ScreenWindow window(Screen::livePhotos, view);
    test::saveToGallery(window, "live_photos_prompt");

    view->scanForLivePhotos();
    test::saveToGallery(window, "live_photos_scanning");
    ASSERT_TRUE(test::waitUntil([&] {
        return view->content() == LivePhotoView::Content::results && !view->isLoadingSizes();
    }));
    state->toggleMark(view->livePhotoItems().at(2).id);
    QApplication::processEvents();
    test::saveToGallery(window, "live_photos_results");

    // A library Live Photo: its still in the player, its movie beside it.
    view->selectPhoto(view->livePhotoItems().first());
    ASSERT_TRUE(
        test::waitUntil([&] { return view->preview() != LivePhotoView::Preview::loading; }));
    EXPECT_EQ(view->preview(), LivePhotoView::Preview::livePhoto);
    test::saveToGallery(window, "live_photos_pane");

    // A file with its movie beside it plays that movie, as a library Live Photo does.
    const PhotoItem file = view->livePhotoItems().last();
    ASSERT_FALSE(file.assetIdentifier.has_value());
    view->selectPhoto(file);
    ASSERT_TRUE(
        test::waitUntil([&] { return view->preview() != LivePhotoView::Preview::loading; }));
    EXPECT_EQ(view->preview(), LivePhotoView::Preview::livePhoto);
    test::saveToGallery(window, "live_photos_file_pane");
    EXPECT_EQ(thumbnails.source->guiThreadLoads, 0);
}

} // namespace
} // namespace orvanta
