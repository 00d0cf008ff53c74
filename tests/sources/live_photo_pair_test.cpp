#include "sources/file_importer.h"
#include "sources/live_photo_pair.h"
#include "support/fixtures.h"
#include "support/live_movie.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace orvanta {
namespace {

// A still and a movie beside it are one Live Photo when their names pair and the content
// identifiers, where both have one, agree; an import then lists the still alone.
TEST(LivePhotoPairTest, AnImportListsAJoinedMovieOnlyWithItsStill)
{
    ASSERT_TRUE(test::ffmpegAvailable());
    struct Case {
        const char* folder;
        const char* still; // empty: none
        std::optional<QString> stillID;
        const char* movie;
        std::optional<QString> movieID;
        bool joined;
    };
    const QString a = QStringLiteral("6F1C2B3A-0D4E-4F5A-8B6C-7D8E9F0A1B2C");
    const QString b = QStringLiteral("0A9B8C7D-6E5F-4A3B-2C1D-0E9F8A7B6C5D");
    const Case cases[] = {
        {"same", "IMG_1.JPG", a, "IMG_1.MOV", a, true},
        {"lower", "IMG_1.jpg", a, "IMG_1.mov", a, true},
        {"stillOnly", "IMG_1.JPG", a, "IMG_1.MOV", std::nullopt, true},
        {"movieOnly", "IMG_1.JPG", std::nullopt, "IMG_1.MOV", b, true},
        // Another phone's IMG_1 copied in beside this one's still.
        {"other", "IMG_1.JPG", a, "IMG_1.MOV", b, false},
        {"alone", "", std::nullopt, "IMG_1.MOV", a, false},
        {"otherName", "IMG_2.JPG", a, "IMG_1.MOV", a, false},
    };
    QTemporaryDir root;
    for (const Case& c : cases) {
        const QString folder = root.filePath(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (*c.still) {
            test::ExifFields exif;
            exif.appleContentIdentifier = c.stillID;
            ASSERT_TRUE(
                test::writeJpeg(folder + "/" + c.still, test::patternImage(160, 120), exif));
        }
        test::VideoFields movie;
        movie.width = 160; // above the import's smallest size
        movie.height = 120;
        ASSERT_TRUE(test::writeLiveMovie(folder + "/" + c.movie, movie, c.movieID));
    }

    const QList<PhotoItem> items =
        FileImporter::importItems({QUrl::fromLocalFile(root.path())}, FilterSettings{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString movie = root.filePath(QStringLiteral("%1/%2").arg(c.folder, c.movie));
        const bool listed = std::any_of(items.begin(), items.end(), [&](const PhotoItem& item) {
            return item.fileURL && item.fileURL->toLocalFile() == movie;
        });
        EXPECT_EQ(listed, !c.joined);
        if (*c.still) {
            const QString still = root.filePath(QStringLiteral("%1/%2").arg(c.folder, c.still));
            EXPECT_EQ(LivePhotoPair::joinedMovie(still), c.joined ? movie : QString());
        }
        if (c.movieID)
            EXPECT_EQ(LivePhotoPair::movieIdentifier(movie), c.movieID);
    }
    // Every still is listed, each once.
    EXPECT_EQ(items.size(), 6 + 3);
}

} // namespace
} // namespace orvanta
