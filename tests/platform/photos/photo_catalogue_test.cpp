/*
 * Checks what PhotoCatalogue leaves on disk by building small picture folders in a temporary tree.
 * One instance walks the root and flushes, and a fresh instance with the same root and stored path
 * then loads, so the entries it shows can only come from the file. The failure cases use a
 * location that cannot be written and stored bytes whose path was altered.
 */
#include "platform/photos/photo_catalogue.h"

#include "support/console_capture.h"
#include "support/file_tree.h"

#include <gtest/gtest.h>

#include <QFile>

namespace orvanta {
namespace {

TEST(PhotoCatalogue, IsKeptBetweenRunsAndAFailedWriteIsReportedWithItsReason)
{
    test::FileTree tree;
    tree.file("Pictures/a.jpg", "a");
    tree.file("Pictures/2024/b.mov", "bb");
    // This regular file stands where a folder is needed, so creating "blocker/" fails whatever
    // rights the user running the tests has.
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
    // The failed flush does not undo the removal: two entries less one leaves one in memory.
    EXPECT_EQ(catalogue.entries().size(), 1);
}

TEST(PhotoCatalogue, AStoredPathTheWalkCouldNeverListDiscardsTheFile)
{
    test::FileTree tree;
    tree.file("Pictures/a.jpg", "a");
    tree.file("Pictures/2024/b.mov", "bb");
    const QString root = tree.path("Pictures");
    const QString stored = tree.path("data/catalogue.dat");
    {
        PhotoCatalogue catalogue(root, stored, {});
        catalogue.refreshAll();
        ASSERT_TRUE(catalogue.flush());
    }
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // High byte first, the order in which the stored file holds its text: "2" becomes 00 32.
    const auto utf16 = [](const QString& text) {
        QByteArray big;
        for (const QChar c : text)
            big += char(c.unicode() >> 8), big += char(c.unicode() & 0xff);
        return big;
    };
    // Names of the same length, so that only the name changes.
    for (const QString& name : {QStringLiteral("../a/b.mov"), QStringLiteral("2024/b.txt"),
                                QStringLiteral(".hid/b.mov")}) {
        SCOPED_TRACE(name.toStdString());
        QByteArray damaged = bytes;
        const qsizetype at = damaged.indexOf(utf16(QStringLiteral("2024/b.mov")));
        ASSERT_GE(at, 0);
        // Ten characters at two bytes each make 20 bytes, so any stored length or later position
        // still fits.
        damaged.replace(at, 20, utf16(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        PhotoCatalogue reread(root, stored, {});
        reread.load();
        // The undamaged "a.jpg" must go too: one impossible path empties the whole catalogue.
        EXPECT_TRUE(reread.entries().isEmpty());
    }
}

} // namespace
} // namespace orvanta
