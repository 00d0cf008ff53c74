/*
 * Checks that SearchIndex maps a domain name to one file in its folder and deletes just that file.
 * Deletion hands back a result holding either no value, for success, or an error text. A name that
 * would lead out of the folder or into a subfolder maps to an empty path and is reported.
 */
#include "platform/search_index.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

bool write(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("[]") == 2;
}

TEST(SearchIndex, DeletesOnlyTheNamedDomainsOwnFile)
{
    QTemporaryDir folder;
    SearchIndex index(folder.path());
    const QString mine = index.fileFor("com.orvanta.cleanup");
    const QString other = index.fileFor("com.example.other");
    EXPECT_EQ(mine, folder.path() + "/com.orvanta.cleanup.searchindex");
    ASSERT_TRUE(write(mine) && write(other));

    EXPECT_EQ(index.deleteSearchableItems({"com.orvanta.cleanup"}).result(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(other));

    // A link in the domain's place is removed itself; what it points to stays.
    ASSERT_TRUE(QFile::link(other, mine));
    EXPECT_EQ(index.deleteSearchableItems({"com.orvanta.cleanup"}).result(), std::nullopt);
    // isSymLink looks at the link itself. QFileInfo::exists would follow it to the other file and
    // could not tell whether the link is gone.
    EXPECT_FALSE(QFileInfo(mine).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST(SearchIndex, ReportsDomainsThatNameNoFileAndFilesItCannotRemove)
{
    QTemporaryDir folder;
    SearchIndex index(folder.path());
    for (const QString& bad : {QString(), QString(".."), QString("../escape"), QString("a/b")}) {
        EXPECT_TRUE(index.fileFor(bad).isEmpty()) << bad.toStdString();
        EXPECT_TRUE(index.deleteSearchableItems({bad}).result().has_value()) << bad.toStdString();
    }
    // A folder with something in it takes the file's place, so it cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(index.fileFor("busy") + "/x"));
    const auto error = index.deleteSearchableItems({"busy"}).result();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->contains("busy.searchindex")) << error->toStdString();
}

} // namespace
} // namespace orvanta
