/*
 * Builds one tree of awkward names and asks about it twice, through a shared FolderListings and
 * through probes of the disk, expecting equal answers. Existence comes first, then paired movies,
 * then sidecars, with the same listings object throughout. Two movie answers and one sidecar list
 * are also fixed by hand, so that agreement alone is not enough to pass.
 */
#include "sources/file_importer.h"
#include "sources/folder_listings.h"
#include "sources/paired_movie.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace orvanta {
namespace {

// One listing per folder answers as the probes of each path do, whatever the letter case.
TEST(FolderListingsTest, AnswersAsProbesDo)
{
    test::FileTree tree;
    tree.file("IMG_1.jpg");
    tree.file("IMG_1.Mov");
    tree.file("IMG_2.jpg");
    tree.file("img_2.MOV"); // another base name on a volume that tells cases apart
    tree.file("IMG_3.HEIC");
    tree.symlink("IMG_3.mov", "gone.mov"); // dangling: no movie
    tree.file("IMG_4.heic");
    tree.file("target.bin");
    tree.symlink("IMG_4.MOV", "target.bin");
    tree.file("IMG_5.CR2");
    tree.file("IMG_5.XMP");
    tree.file("IMG_5.jpeg");
    tree.folder("IMG_6.xmp");
    tree.file("IMG_6.jpg");
    tree.file("sub/IMG_7.jpg");
    tree.file("sub/IMG_7.mOV");
    tree.file(".hidden.mov");
    tree.file("v1.2.dng");

    // Made after the last file is in place, since a listing taken earlier could miss files added
    // later.
    FolderListings listings;
    for (const QString name : {"IMG_1.jpg",
                               "IMG_1.mov",
                               "IMG_1.MOV",
                               "IMG_1.Mov",
                               "img_1.mov",
                               "IMG_2.MOV",
                               "img_2.MOV",
                               "img_2.mov",
                               "IMG_3.mov",
                               "IMG_4.MOV",
                               "IMG_5.xmp",
                               "IMG_5.XMP",
                               "IMG_5.JPEG",
                               "IMG_6.xmp",
                               "sub",
                               "sub/IMG_7.mOV",
                               "sub/IMG_7.mov",
                               "sub/none",
                               "none/IMG_1.jpg",
                               ".hidden.mov",
                               "v1.2.xmp",
                               ""}) {
        const QString path = tree.path(name);
        EXPECT_EQ(listings.exists(path), QFileInfo::exists(path)) << name.toStdString();
    }
    for (const QString still : {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.HEIC", "IMG_4.heic", "IMG_5.CR2",
                                "sub/IMG_7.jpg", "missing/IMG_1.jpg", ".hidden.jpg"}) {
        const QString path = tree.path(still);
        EXPECT_EQ(listings.hasPairedMovie(path), hasPairedMovie(path)) << still.toStdString();
    }
    // Fixed answers, in case both sides above agree on a wrong one: IMG_7.mOV pairs despite its
    // mixed case, while img_2.MOV has another base name than IMG_2.jpg.
    EXPECT_TRUE(listings.hasPairedMovie(tree.path("sub/IMG_7.jpg")));
    EXPECT_FALSE(listings.hasPairedMovie(tree.path("IMG_2.jpg")));

    // Sidecars from the shared listings are those the probes find.
    for (const QString file : {"IMG_1.jpg", "IMG_5.CR2", "IMG_5.jpeg", "IMG_6.jpg", "v1.2.dng"}) {
        const QUrl url = QUrl::fromLocalFile(tree.path(file));
        EXPECT_EQ(FileImporter::sidecarURLs(url, listings), FileImporter::sidecarURLs(url))
            << file.toStdString();
    }
    // Order counts here: the XMP comes before the JPEG. Its URL also has to carry the upper-case
    // extension found on disk, not the spelling that was asked for.
    EXPECT_EQ(FileImporter::sidecarURLs(QUrl::fromLocalFile(tree.path("IMG_5.CR2")), listings),
              (QList<QUrl>{QUrl::fromLocalFile(tree.path("IMG_5.XMP")),
                           QUrl::fromLocalFile(tree.path("IMG_5.jpeg"))}));
}

} // namespace
} // namespace orvanta
