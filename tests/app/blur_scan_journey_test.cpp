// Blurry Photos › Start Scan over a camera folder whose photos lie in all eight orientations:
// the scan finishes, every still photo gets a score, and the grid lists the blurred photo and
// none of the sharp turned ones; marking them all marks it and leaves the dark sharp photo.

#include "common/plural.h"
#include "state/app_state.h"
#include "support/journey.h"
#include "support/photo_collection.h"
#include "ui/browse/photo_row_source.h"

#include <QAbstractItemView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using test::Journey;

// The ids of the photos the grid lists, in its order.
QStringList listedIDs(const QAbstractItemView& grid)
{
    QStringList ids;
    const auto* rows = dynamic_cast<const PhotoRowSource*>(grid.model());
    if (!rows)
        return ids;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        if (const PhotoItem* photo = rows->photoAtRow(row))
            ids.append(photo->id);
    return ids;
}

TEST(BlurScanJourney, StartScanOverPhotosInAllOrientationsFinishesAndListsTheBlurredOne)
{
    QTemporaryDir folder;
    const test::PhotoCollection photos = test::writePhotoCollection(folder.path() + "/Photos");
    Journey journey;
    ASSERT_TRUE(journey.importFolders({photos.root}));

    ASSERT_TRUE(journey.openScreen(Screen::blurry));
    ASSERT_TRUE(journey.click("Start Scan"));
    ASSERT_TRUE(journey.waitFor([&] { return !journey.state().blurScores().isEmpty(); }));
    ASSERT_TRUE(journey.waitForShown("Mark All Blurry"));

    // Every photo that is no video has its score: none was dropped, nothing crashed.
    qsizetype stills = 0;
    for (const PhotoItem& photo : journey.state().photos())
        stills += photo.mediaType != PhotoItem::MediaType::video && !photo.isFavorite;
    EXPECT_EQ(journey.state().blurScores().size(), stills);

    auto* grid = journey.find<QAbstractItemView>("blurryGrid");
    ASSERT_TRUE(grid);
    const QStringList listed = listedIDs(*grid);
    const QString blurred = journey.photoID(photos.blurred);
    ASSERT_FALSE(blurred.isEmpty());
    EXPECT_TRUE(listed.contains(blurred)) << listed.join(", ").toStdString();
    EXPECT_TRUE(journey.shows(counted(listed.size(), u"blurry photo", u"blurry photos")));
    for (const QString& oriented : photos.oriented) {
        const QString id = journey.photoID(oriented);
        EXPECT_FALSE(listed.contains(id)) << oriented.toStdString();
        // Each turned photo scores as the sharp photograph it is, far above the blurred copy.
        EXPECT_GT(journey.state().blurScores().value(id),
                  journey.state().blurScores().value(blurred) + 30)
            << oriented.toStdString();
    }

    // "Mark All Blurry" marks what the grid lists; the dark but sharp photo is no blurry one.
    const auto isMarked = [&](const QString& path) {
        const PhotoItem* item = journey.state().photoWithID(journey.photoID(path));
        return item && item->isMarked;
    };
    ASSERT_TRUE(journey.click("Mark All Blurry"));
    EXPECT_TRUE(journey.waitFor([&] { return isMarked(photos.blurred); }));
    EXPECT_EQ(journey.state().markedCount(), listed.size());
    EXPECT_FALSE(isMarked(photos.dark));
}

} // namespace
} // namespace orvanta
