/*
 * Pins the data root to the XDG_DATA_HOME folder plus "/Orvanta", and checks that asking for the
 * root, or for a folder inside it, leaves a directory on disk.
 */
#include "common/app_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace orvanta {
namespace {

TEST(AppPaths, DataRootIsUnderTheUserDataFolderAndCreatedOnDemand)
{
    const QString root = AppPaths::dataRoot();
    EXPECT_EQ(root, QDir::fromNativeSeparators(qEnvironmentVariable("XDG_DATA_HOME")) + "/Orvanta");
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(AppPaths::dataFile("session.json"), root + "/session.json");
    const QString folder = AppPaths::dataFolder("ThumbnailCache");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
} // namespace orvanta
