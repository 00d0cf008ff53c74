#include "platform/photos/photo_catalogue.h"

#include "support/console_capture.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(PhotoCatalogue, IsKeptBetweenRunsAndAFailedWriteIsReportedWithItsReason)
{
    test::FileTree tree;
    tree.file("Pictures/a.jpg", "a");
    tree.file("Pictures/2024/b.mov", "bb");
    tree.file("blocker", "a file where the catalogue's folder should be");
    const QString root = tree.path("Pictures");

    const QString stored = tree.path("data/catalogue.dat");
    {
        PhotoCatalogue catalogue(root, stored, {});
        EXPECT_TRUE(catalogue.refreshAll());
        EXPECT_TRUE(catalogue.flush());
    }
    PhotoCatalogue reread(root, stored, {});
    reread.load();
    EXPECT_EQ(reread.entries().size(), 2);
    EXPECT_TRUE(reread.entries().contains("2024/b.mov"));

    const QString blocked = tree.path("blocker/catalogue.dat");
    test::ConsoleCapture console;
    PhotoCatalogue catalogue(root, blocked, {});
    // The walk writes the file at once; that failure is logged.
    EXPECT_TRUE(catalogue.refreshAll());
    EXPECT_EQ(catalogue.entries().size(), 2);
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines()[0].startsWith("The photo catalogue was not written to \"" +
                                              blocked + "\": "))
        << console.lines()[0].toStdString();
    // A smaller change waits; writing it now reports why it could not be written.
    EXPECT_TRUE(catalogue.remove({"a.jpg"}));
    const auto flushed = catalogue.flush();
    ASSERT_FALSE(flushed);
    EXPECT_TRUE(flushed.error().contains("could not be created")) << flushed.error().toStdString();
    EXPECT_EQ(catalogue.entries().size(), 1);
}

} // namespace
} // namespace orvanta
